#pragma once

#include "schoolmodel.h"
#include "finding.h"
#include "timetablemoves.h"
#include "unplacedlesson.h"
#include "timetableprint.h"
#include "weekview.h"

#include <QDialog>
#include <QPoint>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QCompleter;
class QLabel;
class QListWidget;
class QPushButton;

namespace kelvora {

class Dialogs;
class SchoolSession;
class TimetableWeekGrid;

// The finished timetable one class or one teacher at a time, adjusted by
// hand (调课): the user selects a lesson, every slot of the week shows at
// once whether the lesson may go there (green: a move or a swap; red: the
// reason), and a click on a green slot makes the change. Every change is
// judged by TimetableMoves, so it leaves the timetable as sound as it found
// it, and is one step of the school's history, so it can be undone. A list below the week shows
// what the validator finds in the timetable; a line jumps to its cell.
class TimetableWindow : public QDialog {
  Q_OBJECT
 public:
  TimetableWindow(SchoolSession& session, Dialogs& dialogs, QWidget* parent = nullptr);

  // Told after every change the window made to the timetable, so the other
  // views (the master grid) show it too.
  std::function<void()> onTimetableChanged;
  // The school name and term the printed pages carry.
  std::function<PrintHeading()> headingSource;
  // Asked before printing or making pictures, with the heading to change for
  // that print; false calls it off. Unset: the heading as it is.
  std::function<bool(PrintHeading&)> confirmHeading;
  // Ctrl+S in the window: 保存学校.
  std::function<void()> onSave;

  // Reads the school again: the timetable may have changed by other means (a
  // run, a preset, an undo, another school).
  void refresh();

  // What the week shows.
  enum class View { Class, Teacher };
  void showClass(int classIndex);
  void showTeacher(int teacher);
  View view() const { return view_; }
  int owner() const { return owner_; }

  // A click on the week's cell of `slot`: selects the lesson there, or, with
  // a lesson selected, moves or swaps it to a green slot (a red one says why
  // not, and may offer the two-step swap that frees a busy teacher).
  void clickSlot(int slot);
  void clearSelection();
  bool hasSelection() const { return selectedClass_ >= 0; }
  // The judgement of every slot for the selected lesson; nullopt without one.
  const std::optional<LessonTargets>& targets() const { return targets_; }

  bool undo();
  bool redo();
  // "固定此课" on the selected lesson; "取消固定" when it is fixed.
  bool fixSelected();
  // "固定本班全部课" / "固定该教师全部课": the shown week, as one step.
  bool fixShownWeek();

  // Print to PDF, asking for the file.
  void printShown();
  void printAllClasses();
  void printAllTeachers();

  // The grid cell of a week slot (row, column); (-1, -1) when not shown.
  std::pair<int, int> cellOf(int slot) const;
  int slotAt(int row, int column) const;
  // Jumps to the cell a validator line names.
  void jumpToProblem(int index);
  // The lessons the week lacks (an incomplete run, a lesson taken out), as
  // the tray lists them; selecting one colours its class's week for placing
  // it, and a click on a green slot puts it there.
  const std::vector<MissingLesson>& missing() const { return missing_; }
  void selectMissing(int index);
  bool placing() const { return placingSubject_ > 0; }
  // 调课通知单: the changes since the school was opened or saved, since
  // this session's run, or since an earlier file.
  void showChangeNotice();
  // The last run's headline and the lessons it could not place, listed above
  // the check; a line shows its class. Empty: the list is hidden.
  void setRunReport(const QString& headline, const std::vector<UnplacedLesson>& lessons);  // by the finding's fields, never its words

 protected:
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // The week's keys (Space/Enter select and place at the cursor) and drags.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fillOwners();
  void ownerPicked(int position);
  // The shown week, from the model as it is now.
  WeekView shownWeek() const;
  void buildWeek();
  void paintWeek();
  void select(int slot);
  void hoverSlot(int slot);
  void perform(TimetableChange change);
  void place(int slot);
  void refreshTray();
  // A lesson dragged from one cell and let go over another.
  bool weekMouse(QEvent* event);
  void afterChange();
  // Undo (back) or redo of the school's last step, said on the status line.
  bool historyStep(bool back);
  void showProblems();
  void updateButtons();
  void setStatus(const QString& text);
  void print(const std::vector<PrintedWeek>& weeks, const QString& suggested);
  int lessonClassAt(int slot) const;

  SchoolSession& session_;
  const SchoolModel& model_;  // the session's school
  Dialogs& dialogs_;
  // The judge works on a copy kept in step with the school; plans may try a
  // change on it and take it back.
  SchoolModel work_;
  TimetableMoves moves_;
  quint64 shownRevision_ = 0;  // the session's revision the window shows

  View view_ = View::Class;
  int owner_ = -1;
  int selectedClass_ = -1;
  int selectedSlot_ = -1;
  std::optional<LessonTargets> targets_;
  int jumpSlot_ = -1;  // the cell a problem line pointed at

  QComboBox* viewChooser_;
  QComboBox* ownerChooser_;
  QCompleter* ownerFinder_;
  QStringList ownerFinds_;  // what typing matches, one per line of ownerChooser_
  TimetableWeekGrid* week_;
  QLabel* status_;
  QLabel* runTitle_;
  QListWidget* runReport_;
  QString runHeadline_;
  std::vector<UnplacedLesson> runLessons_;  // the last run's reasons, by class and subject
  std::vector<MissingLesson> missing_;      // the lines of runReport_ (the tray), in order
  int placingSubject_ = 0;                  // > 0: the selection is a missing lesson of this subject
  int pressSlot_ = -1;                      // a drag starts from the lesson pressed here
  QPoint pressPos_;
  bool dragging_ = false;
  QListWidget* problems_;
  std::vector<Finding> findings_;  // the lines of problems_, in order
  QLabel* problemsTitle_;
  QPushButton* undo_;
  QPushButton* redo_;
  QPushButton* fix_;
  QPushButton* fixAll_;
  QPushButton* notice_;
};

}  // namespace kelvora
