/*
 * Shows the teachers' workload as a sortable table and exports it to a file. The figures are
 * computed afresh from the session's school for both the table and the export, so neither depends
 * on the other's state. The table is filled again when the session reports a change while the
 * window is visible, and again when the window is asked for, which covers changes made while it
 * was hidden. Table cells carry a number beside their text so that headings sort figures by size.
 */
#include "workloaddialog.h"

#include "dialogs.h"
#include "schoolsession.h"
#include "workload.h"
#include "workloadquality.h"
#include "workloadexport.h"

#include <QCollator>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kelvora {

namespace {

// Sorts by number where the column has one, by text elsewhere.
class WorkloadItem : public QTableWidgetItem {
 public:
  // A NaN value marks a cell without a number: it stays left-aligned and sorts by its text. The
  // flags leave out editing.
  WorkloadItem(const QString& text, double value) : QTableWidgetItem(text), value_(value) {
    setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (!std::isnan(value)) setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  // Both cells need a number to be compared as numbers, which puts 9 before 10 where text order
  // would put "10" first. Otherwise the texts decide.
  bool operator<(const QTableWidgetItem& other) const override {
    const auto* item = dynamic_cast<const WorkloadItem*>(&other);
    if (item && !std::isnan(value_) && !std::isnan(item->value_)) return value_ < item->value_;
    // Names and classes in the order of their pinyin, as Chinese lists go.
    static const QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    return collator.compare(text(), other.text()) < 0;
  }

 private:
  // The sort key, NaN for a cell that has only text.
  double value_;
};

}  // namespace

WorkloadDialog::WorkloadDialog(SchoolSession& session, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), session_(session), dialogs_(dialogs) {
  setObjectName(QStringLiteral("workloadDialog"));
  setWindowTitle(QStringLiteral("课时统计"));
  setWindowModality(Qt::WindowModal);
  resize(1000, 600);
  table_ = new QTableWidget(this);
  table_->setObjectName(QStringLiteral("workloadTable"));
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(22);
  // Teacher by teacher, by number, until a heading is pressed.
  table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  table_->setSortingEnabled(true);
  summary_ = new QLabel(this);
  auto* exportButton = new QPushButton(QStringLiteral("导出…"), this);
  exportButton->setObjectName(QStringLiteral("exportButton"));
  auto* closeButton = new QPushButton(QStringLiteral("关闭"), this);
  connect(exportButton, &QPushButton::clicked, this, [this] { exportTable(); });
  connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(summary_, 1);
  buttons->addWidget(exportButton);
  buttons->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_, 1);
  layout->addLayout(buttons);
  // A hidden window skips the work; showFor() refreshes before showing it again.
  connect(&session_, &SchoolSession::changed, this, [this] {
    if (isVisible()) refresh();
  });
  refresh();
}

// Looks among the direct children of `parent`, which must not be null. Closing the dialog hides it
// without deleting it, so a later call finds the same one; `session` and `dialogs` are then
// ignored in favour of those given on the first call.
WorkloadDialog* WorkloadDialog::showFor(QWidget* parent, SchoolSession& session, Dialogs& dialogs) {
  auto* dialog = parent->findChild<WorkloadDialog*>(QString(), Qt::FindDirectChildrenOnly);
  if (!dialog) dialog = new WorkloadDialog(session, dialogs, parent);
  dialog->refresh();
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  return dialog;
}

// Rebuilds the whole table, since both the rows and the headings can differ from the last time,
// and puts the user's sorting back afterwards.
void WorkloadDialog::refresh() {
  const Workload workload = workloadWithQuality(session_.school());
  const QStringList headings = workload.headings();
  const int sortColumn = table_->horizontalHeader()->sortIndicatorSection();
  const Qt::SortOrder order = table_->horizontalHeader()->sortIndicatorOrder();
  // With sorting on, a row would move as soon as its sort cell was set, and the remaining cells of
  // that row would land in another teacher's line.
  table_->setSortingEnabled(false);
  table_->clear();
  table_->setColumnCount(int(headings.size()));
  table_->setRowCount(int(workload.rows.size()));
  table_->setHorizontalHeaderLabels(headings);
  for (int r = 0; r < int(workload.rows.size()); ++r)
    for (int k = 0; k < int(headings.size()); ++k)
      table_->setItem(r, k, new WorkloadItem(workload.text(r, k), workload.sortValue(r, k)));
  table_->resizeColumnsToContents();
  // Adds 16 pixels of room and keeps the width within 64 to 260: a column of 30 becomes 64, one of
  // 100 becomes 116, one of 300 becomes 260.
  for (int k = 0; k < table_->columnCount(); ++k) table_->setColumnWidth(k, std::clamp(table_->columnWidth(k) + 16, 64, 260));
  table_->setSortingEnabled(true);
  // The remembered column is -1 when no heading was pressed, and may be past the end if there are
  // now fewer columns; in both cases no sort is asked for here.
  if (sortColumn >= 0 && sortColumn < table_->columnCount()) table_->sortItems(sortColumn, order);
  int periods = 0;
  for (const WorkloadRow& row : workload.rows) periods += row.periods;
  summary_->setText(QStringLiteral("%1 位教师，共 %2 节/周").arg(workload.rows.size()).arg(periods) +
                    (workload.withTimetable ? QString() : QStringLiteral("；排课后还显示每天节数、上下午节数和空堂")));
}

// Exports from a new calculation, not from the table's cells, so the order chosen by a heading
// does not reach the exporter. A cancelled file dialog ends it silently.
void WorkloadDialog::exportTable() {
  const auto path = dialogs_.saveFile(QStringLiteral("导出课时统计"), QStringLiteral("*.xls(Excel电子表格类型) (*.xls)"),
                                      QStringLiteral("课时统计.xls"), true);
  if (!path) return;
  // An empty string from the exporter means success.
  if (const QString error = exportWorkload(workloadWithQuality(session_.school()), *path); !error.isEmpty()) {
    dialogs_.message(QStringLiteral("导出失败：%1").arg(error), MessageButtons::Ok, MessageIcon::Critical);
    return;
  }
  dialogs_.message(QStringLiteral("课时统计已导出到 %1").arg(*path));
}

}  // namespace kelvora
