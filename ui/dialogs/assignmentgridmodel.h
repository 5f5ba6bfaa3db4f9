#pragma once

#include "assignmenttable.h"

#include <QAbstractTableModel>

namespace kelvora {

class SchoolSession;

// The 任课表 for a table view: one row a class (its label and head teacher in
// the row's heading), one column a subject; a cell shows its teacher's name,
// and its weekly periods under PeriodsRole. A cell without a unit (the class
// does not have the subject) is not editable. Names typed into a cell are not
// stored here: they are passed on through nameEntered for the dialog to
// resolve and write as one edit of the session.
class AssignmentGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int PeriodsRole = Qt::UserRole + 1;

  explicit AssignmentGridModel(const SchoolSession& session, QObject* parent = nullptr);

  // The school changed: with `layout`, the classes or the subjects may have
  // (the table is built anew); otherwise only names and teachers did.
  void reload(bool layout);
  const AssignmentTable& table() const { return table_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 signals:
  void nameEntered(int row, int column, const QString& text);

 private:
  const SchoolSession& session_;
  AssignmentTable table_;
};

}  // namespace kelvora
