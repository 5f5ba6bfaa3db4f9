#pragma once

#include "dialogs.h"
#include "pagehost.h"
#include "schoolmodel.h"

#include <QByteArray>
#include <QMainWindow>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QPushButton;
class QTimer;

namespace kelvora {

class ClassPlanPage;
class CurriculumPage;
class DataFiles;
class Dialogs;
class DocumentBridge;
class ExportPage;
class MasterPage;
class OverviewPage;
class RecoveryDocument;
class RulesPage;
class RunControl;
class TeacherPage;
class TimetableWindow;
struct SchoolDocument;

// The main window: ten page buttons with their hint label on the left, the page
// area on the right. It owns the school model, the data files and the dialogs,
// runs start-up and shutdown, commits a page's changes when the user leaves
// it, and passes word between the pages. The run and the school documents
// have classes of their own (RunControl, DocumentBridge).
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

  SchoolModel& model() override { return model_; }
  const SchoolModel& model() const { return model_; }
  DataFiles& dataFiles() override { return *dataFiles_; }
  Dialogs& dialogs() override { return *dialogs_; }
  const QString& programFolder() const override { return programFolder_; }

  // The Click of a page button.
  void pageButtonClick(PageButton button);
  void pageButtonClick(int index) { pageButtonClick(static_cast<PageButton>(index)); }

  // Operations the commits of pageButtonClick call, in a fixed order.
  // Virtual so the order can be observed.
  virtual void rebuildClassList();
  virtual void clearAssignments();
  virtual void resetMasterTimetable();
  virtual void writeMasterHeaders();
  virtual void showCurriculumScheme();
  void refreshAssignmentList() override;
  // The checks before a run; false when a check stopped it.
  virtual bool runPreRunChecks();
  virtual void startSchedulerRun();
  virtual void stopSchedulerRun();

  // Word between pages.
  void curriculumSchemeRenamed(int scheme) override;
  void teachersRenamed() override;
  void classListShown() override;
  void divisionParticipationChanged(int division, bool takesPart) override;
  void timeLimitsChanged() override;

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
  // Asks where to save; false when the user cancelled or the save failed.
  bool saveSchool();
  // The document the school was last opened from or saved to, empty for none.
  const QString& documentPath() const { return documentPath_; }
  // True while the school holds what the data files do not keep and no
  // document has it yet: the class plan, teachers, the assignment, a run's
  // timetable and its hand changes, the teachers' time limits.
  bool isSchoolChanged() const;

  // Recovery after a crash, for the program itself: while the school is
  // changed, it is written to a recovery document in `folder` (at most once a
  // minute, and after each run). Nothing happens when another running Kelvora
  // holds that document.
  void enableRecovery(const QString& folder);
  // After start-up: when the last session left a recovery document, offers
  // it; a damaged one is set aside with a message.
  void offerRecovery();
  // True while the school shown is a restored recovery document not yet saved.
  bool isRestoredSchool() const { return restoredUnsaved_; }
  // Replaces the whole school with a document's, mirrors its persistent half
  // into the data files and shows it on every page. Returns an error message
  // about data files that could not be written, empty on success.
  QString showSchool(const SchoolDocument& document);
  // The school as it stands, for saving.
  SchoolDocument currentSchool() const;

  // "查看与调整课表…": shows the timetable window over the school as it
  // stands (not during a run); the window, or nullptr when refused.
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
  void writeRecovery();
  // A normal end: no more title updates, and no recovery document is left.
  void endWatching();
  void stopScheduling();
  void setButtonsForRun(bool running);
  std::array<QWidget*, 7> pagePanels() const;

  QString programFolder_;
  SchoolModel model_;
  std::unique_ptr<DataFiles> dataFiles_;
  std::unique_ptr<Dialogs> dialogs_;
  RunControl* run_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QMenu* timetableMenu_ = nullptr;
  TimetableWindow* timetableWindow_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  std::unique_ptr<DocumentBridge> documents_;
  QString documentPath_;
  QByteArray savedFingerprint_;
  // A restored recovery document counts as changed until it is saved.
  bool restoredUnsaved_ = false;
  QTimer* titleTimer_ = nullptr;
  QTimer* recoveryTimer_ = nullptr;
  std::unique_ptr<RecoveryDocument> recovery_;
  QByteArray recoveryWritten_;
  bool recoveryFailureShown_ = false;
  QStringList writeFailures_;
  bool started_ = false;
  bool ended_ = false;
  // mm.dat was reported at start-up (a pipe, a folder, too large): left alone at 退出.
  bool schoolNameFileRefused_ = false;
};

}  // namespace kelvora
