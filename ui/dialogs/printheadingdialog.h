#pragma once

#include "timetableprint.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

class QWidget;

namespace kelvora {

// Before printing or making pictures: the school's name and the term the
// pages are headed with, as the school has them, to change for this print.
class PrintHeadingDialog : public QDialog {
  Q_OBJECT
 public:
  PrintHeadingDialog(const PrintHeading& heading, QWidget* parent = nullptr);
  PrintHeading heading() const;

  QLineEdit* schoolName;
  QComboBox* term;
};

// Shows the dialog; false when the user called the print off.
bool askPrintHeading(QWidget* parent, PrintHeading& heading);

}  // namespace kelvora
