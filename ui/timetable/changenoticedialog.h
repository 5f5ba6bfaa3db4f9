#pragma once

#include "timetablechanges.h"
#include "timetableprint.h"

#include <QDialog>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QTreeWidget;

namespace kelvora {

class Dialogs;
class SchoolSession;

// 调课通知单: what changed in the week since a chosen point (the school as
// opened or last saved, this session's run, an earlier school file), listed
// per teacher so each can be told, and printed to PDF one slip a teacher.
class ChangeNoticeDialog : public QDialog {
  Q_OBJECT
 public:
  ChangeNoticeDialog(SchoolSession& session, Dialogs& dialogs, QWidget* parent = nullptr);

  // The school name and term the slips carry.
  std::function<PrintHeading()> headingSource;

  // The baselines offered, in the chooser's order.
  const std::vector<TimetableBaseline>& baselines() const { return baselines_; }
  void compareWith(int index);
  // Asks for a school file and compares with its timetable.
  bool compareWithFile(const QString& path);
  const std::vector<LessonChange>& changes() const { return changes_; }
  // Asks for the file; returns whether a PDF was written.
  bool printNotices();

 private:
  void fill();

  SchoolSession& session_;
  Dialogs& dialogs_;
  std::vector<TimetableBaseline> baselines_;
  std::vector<LessonChange> changes_;
  QComboBox* against_;
  QLabel* summary_;
  QTreeWidget* tree_;
};

// The slips as HTML, one page a teacher (for printing and for tests).
QString changeNoticeHtml(const SchoolModel& model, const PrintHeading& heading, const QString& since,
                         const std::vector<TeacherNotice>& notices);
// Writes the slips to a PDF; returns an error message, empty on success.
QString printChangeNotices(const SchoolModel& model, const PrintHeading& heading, const QString& since,
                           const std::vector<TeacherNotice>& notices, const QString& path);

}  // namespace kelvora
