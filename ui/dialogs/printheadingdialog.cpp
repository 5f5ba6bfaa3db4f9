/*
 * Asks for the heading of one print in a modal dialog that starts from the values given to it.
 * askPrintHeading() is the way through: it fills the fields, waits for the user and writes the
 * caller's heading back only when the dialog was accepted.
 */
#include "printheadingdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kelvora {

PrintHeadingDialog::PrintHeadingDialog(const PrintHeading& heading, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("打印课表"));
  schoolName = new QLineEdit(heading.schoolName, this);
  schoolName->setObjectName(QStringLiteral("schoolName"));
  term = new QComboBox(this);
  term->setObjectName(QStringLiteral("term"));
  term->addItems({QStringLiteral("春季学期"), QStringLiteral("秋季学期")});
  // A term other than 1 is shown as the first entry, and heading() reads it back as 0.
  term->setCurrentIndex(heading.term == 1 ? 1 : 0);
  auto* note = new QLabel(QStringLiteral("每页页眉上的学校名称和学期（学期也决定所列的上课时间）。只用于本次打印。"), this);
  note->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("打印"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  auto* form = new QFormLayout(this);
  form->addRow(note);
  form->addRow(QStringLiteral("学校名称："), schoolName);
  form->addRow(QStringLiteral("学期："), term);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(420, sizeHint().height());
}

PrintHeading PrintHeadingDialog::heading() const {
  // Spaces around the name are dropped; a name of spaces alone comes back empty.
  return {schoolName->text().trimmed(), term->currentIndex() == 1 ? 1 : 0};
}

// `heading` goes in as the starting values and comes out changed only on true; after a cancel the
// caller still has what it passed.
bool askPrintHeading(QWidget* parent, PrintHeading& heading) {
  PrintHeadingDialog dialog(heading, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  heading = dialog.heading();
  return true;
}

}  // namespace kelvora
