#pragma once

#include "dialogs.h"
#include "pagehost.h"
#include "schoolmodel.h"
#include "timetableprint.h"

#include <QByteArray>
#include <QMainWindow>
#include <QStringList>

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;

namespace kelvora {

struct NewSchoolChoices;

class ClassPlanPage;
class CurriculumPage;
class DataFiles;
class Dialogs;
class ExportPage;
class MasterPage;
class OverviewPage;
class RecoveryDocument;
class RulesPage;
class RunControl;
class SchoolSession;
class TeacherPage;
class TimetableWindow;
struct SchoolDocument;

// The main window: ten page buttons with their hint label on the left, the page
// area on the right. It owns the school's session (the school, its data files
// and its history) and the dialogs, runs start-up and shutdown, shows every
// page anew after an edit, and passes word between the pages. The run has a
// class of its own (RunControl).
class Form1 : public QMainWindow, public PageHost {
  Q_OBJECT
 public:
  // `programFolder` holds the data files; `dialogs` defaults to the real ones.
  explicit Form1(const QString& programFolder, std::unique_ptr<Dialogs> dialogs = nullptr,
                 QWidget* parent = nullptr);
  ~Form1() override;

  // Start-up: loads the school and fills every page. Runs once, before the
  // window is first shown.
  void start();

  const SchoolModel& model() const;
  SchoolSession& session() override { return *session_; }
  DataFiles& dataFiles();
  Dialogs& dialogs() override { return *dialogs_; }
  const QString& programFolder() const override { return programFolder_; }

  // The Click of a page button.
  void pageButtonClick(PageButton button);
  void pageButtonClick(int index) { pageButtonClick(static_cast<PageButton>(index)); }

  // Edits of the whole school, each one step of the history: the class list
  // from the class counts as they stand, no teacher assigned, the master
  // cleared.
  void rebuildClassList();
  void clearAssignments();
  void resetMasterTimetable();
  // The checks before a run; false when a check stopped it.
  virtual bool runPreRunChecks();
  virtual void startSchedulerRun();
  virtual void stopSchedulerRun();
  // Shows the parts of the school an edit changed on every page.
  void schoolChanged(unsigned parts);
  // The subjects' names on every page after a rename.
  void showSubjectNames();

  // Word between pages.
  void teachersRenamed() override;
  void classListShown() override;

  // 编辑: undo and redo of the school's last step.
  bool undo();
  bool redo();

  // The seed of the next run; by default it comes from the clock.
  void setSchedulerSeed(std::optional<std::uint64_t> seed);
  bool isSchedulerRunning() const;
  // The poll of a run: copies the latest finished attempt into the model and
  // the master grid, shows the progress, and ends the run when it is decided.
  void Timer1_Timer();

  // School documents: the whole school in one file (menu "文件").
  void openSchool();
  // Opens the document at `path` (a recent school, or one chosen to open).
  void openSchoolFile(const QString& path);
  // 文件 → 新建学校…: the save question, the wizard, then the new school.
  void newSchool();
  // The school the wizard's choices make, shown on every page; it has no
  // file yet and counts as unsaved.
  void showNewSchool(const NewSchoolChoices& choices);
  // Asks where to save; false when the user cancelled or the save failed.
  bool saveSchool();
  // The document the school was last opened from or saved to, empty for none.
  const QString& documentPath() const { return documentPath_; }
  // True after any edit since the school was opened, saved or started.
  bool isSchoolChanged() const;

  // Recovery after a crash, for the program itself: while the school is
  // changed, it is written to this copy's own recovery document in `folder`
  // (at most once a minute, and after each run), with the document the school
  // came from. A folder that cannot be written is said once the window is up.
  void enableRecovery(const QString& folder);
  // After start-up: offers, one at a time, the recovery documents left by
  // sessions that did not end (never one a running copy holds) until one is
  // restored; a damaged one is set aside with a message. A restored school
  // keeps the document it came from and counts as unsaved.
  void offerRecovery();
  // True while the school shown is a restored recovery document not yet saved.
  bool isRestoredSchool() const { return restored_; }
  // Replaces the whole school with a document's, mirrors its persistent half
  // into the data files and shows it on every page. Returns an error message
  // about data files that could not be written, empty on success.
  QString showSchool(const SchoolDocument& document);
  // The school as it stands, for saving.
  SchoolDocument currentSchool() const;

  // Where the timetable window was last, kept in `folder`'s settings from
  // now on (the program itself; tests leave it off).
  // The export page keeps its folder and options in the same settings.
  void rememberWindowPlaces(const QString& folder);
  // Asked before the timetable window prints or makes pictures: the pages'
  // school name and term, to change for that print; false calls it off. Unset
  // (tests), the school's own are used.
  std::function<bool(QWidget* parent, PrintHeading& heading)> printHeadingQuestion;

  // "查看与调整课表…": shows the timetable window over the school as it
  // stands (not during a run); a window of its own, beside the main one and
  // minimised on its own; nullptr when refused.
  TimetableWindow* openTimetableWindow();
  // The last run's unplaced lessons in the timetable window's list.
  void showRunReport();
  TimetableWindow* timetableWindow() const { return timetableWindow_; }

  // True once Exit or a close has ended the program.
  bool hasEnded() const { return ended_; }

  // The page buttons, by index (PageButton's value).
  std::array<QPushButton*, 10> Command1{};
  QLabel* Label1 = nullptr;
  QTimer* Timer1 = nullptr;  // the run's poll, owned by the run control
  // The pages, each used through its own public face.
  OverviewPage* Picture1 = nullptr;
  ClassPlanPage* Picture2 = nullptr;
  RulesPage* Picture3 = nullptr;
  CurriculumPage* Picture4 = nullptr;
  TeacherPage* Picture5 = nullptr;
  MasterPage* Picture7 = nullptr;
  ExportPage* Picture8 = nullptr;

  // The hint shown while the pointer is over Command1(index).
  static QString buttonHint(int index);
  static QString buttonCaption(int index);

 signals:
  void programEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildButtons();
  void buildMenu();
  void fillRecentMenu();
  void openRecent(const QString& path);
  void layoutPages();
  void exitProgram();
  // The question before the program ends; false keeps it open.
  bool mayEnd();
  bool saveSchoolTo(const QString& path);
  void markSaved(const QString& path);
  void updateTitle();
  void updateEditMenu();
  // A failed run keeps only 停止排课 enabled; another school ends that state.
  void endFailedRun();
  // "电脑排课" over a timetable adjusted by hand: fix it first, replace it,
  // or cancel. False when the run should not start.
  bool mayReplaceTimetable();
  void writeRecovery();
  // A normal end: no more title updates, and no recovery document is left.
  void endWatching();
  void stopScheduling();
  void setButtonsForRun(bool running);
  std::array<QWidget*, 7> pagePanels() const;

  QString programFolder_;
  std::unique_ptr<SchoolSession> session_;
  std::unique_ptr<Dialogs> dialogs_;
  RunControl* run_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QMenu* timetableMenu_ = nullptr;
  TimetableWindow* timetableWindow_ = nullptr;  // no parent: deleted by the destructor
  QString placesFolder_;
  void saveTimetableWindowPlace();
  // The program ends: the timetable window goes with it, its place kept.
  void closeTimetableWindow();
  QMenu* recentMenu_ = nullptr;
  QAction* undoAction_ = nullptr;
  QAction* redoAction_ = nullptr;
  QString documentPath_;
  // A restored recovery document is named so in the title until it is saved.
  bool restored_ = false;
  QTimer* recoveryTimer_ = nullptr;
  std::unique_ptr<RecoveryDocument> recovery_;
  // The session's revision the recovery document holds; 0 for none.
  quint64 recoveryWritten_ = 0;
  bool recoveryFailureShown_ = false;
  QStringList writeFailures_;
  bool started_ = false;
  bool pagesReady_ = false;  // start-up filled the pages' lists
  bool ended_ = false;
  // mm.dat was reported at start-up (a pipe, a folder, too large): left alone at 退出.
  bool schoolNameFileRefused_ = false;
};

}  // namespace kelvora
