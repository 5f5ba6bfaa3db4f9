/*
 * Presents the teacher assignments to a table view. The AssignmentTable fixes the layout (the
 * class of a row, the subject of a column, a unit's periods), while teachers and names are read
 * from the session's current model at each call. Edits go the other way: setData emits the typed
 * text and stores nothing, and a new name is seen once the school has changed and reload has told
 * the view.
 */
#include "assignmentgridmodel.h"

#include "naming.h"
#include "schoolsession.h"

#include <QBrush>
#include <QColor>

namespace kelvora {

AssignmentGridModel::AssignmentGridModel(const SchoolSession& session, QObject* parent)
    : QAbstractTableModel(parent), session_(session), table_(session.model()) {}

void AssignmentGridModel::reload(bool layout) {
  if (layout) {
    // The table may change its row and column counts, so it is replaced between begin and end of a
    // reset; the view's old indexes are void afterwards.
    beginResetModel();
    table_ = AssignmentTable(session_.model());
    endResetModel();
    return;
  }
  // An empty grid has no cell (0, 0), and its last row or column would be -1, so there is no range
  // to announce.
  if (rowCount() == 0 || columnCount() == 0) return;
  emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

// The table is flat: a valid parent is a cell, and cells have no children.
int AssignmentGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_.rows(); }
int AssignmentGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_.columns(); }

QVariant AssignmentGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row(), column = index.column();
  const int periods = table_.periods(row, column);
  const SchoolModel& m = session_.model();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
      const int t = table_.teacher(m, row, column);
      // Teacher 0 means unassigned and reads as empty text, so an editor opened there starts
      // blank.
      return t == 0 ? QString() : teacherDisplayName(m, t);
    }
    case PeriodsRole: return periods;
    case Qt::BackgroundRole:
      return periods == 0 ? QVariant(QBrush(QColor(0xE8, 0xE8, 0xE8))) : QVariant();
    case Qt::ToolTipRole: {
      if (periods == 0) return QStringLiteral("该班没有这门课");
      const int t = table_.teacher(m, row, column);
      const QString unit = QStringLiteral("%1 %2，每周 %3 节")
                               .arg(classLabel(m, table_.classIndex(row)), subjectDisplayName(m, table_.subject(column)))
                               .arg(periods);
      return t == 0 ? unit + QStringLiteral("，未分配") : unit + QStringLiteral("：") + teacherDisplayName(m, t);
    }
    default: return {};
  }
}

QVariant AssignmentGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  const SchoolModel& m = session_.model();
  if (orientation == Qt::Horizontal)
    return section < table_.columns() ? subjectDisplayName(m, table_.subject(section)) : QVariant();
  if (section >= table_.rows()) return {};
  const int c = table_.classIndex(section);
  const int head = m.classInfo[std::size_t(c)].headTeacher;
  const QString label = classLabel(m, c);
  // A head teacher outside 1 to kMaxTeachers, such as 0, leaves the class label alone.
  return head >= 1 && head <= kMaxTeachers ? label + QStringLiteral("  ") + teacherDisplayName(m, head) : label;
}

Qt::ItemFlags AssignmentGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (table_.periods(index.row(), index.column()) > 0) f |= Qt::ItemIsEditable;
  return f;
}

bool AssignmentGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  emit nameEntered(index.row(), index.column(), value.toString());
  // The session's change shows the result.
  return false;
}

}  // namespace kelvora
