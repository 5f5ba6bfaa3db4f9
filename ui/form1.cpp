/*
 * Runs the main window: a column of numbered buttons, one page panel per task, and the timetable
 * run. Button presses go through pageButtonClick(), which first carries the edits of the page
 * being left into whatever depends on them, then hides the pages and acts on the number. All pages
 * work on the one model held here. start() loads it from the data files in a fixed order, and
 * showSchool() replaces it with a document. A run is polled by a timer that copies its snapshots
 * into the model, and it is waited for before being dropped.
 */
#include "form1.h"

#include "classplanpage.h"
#include "curriculumpage.h"
#include "datafiles.h"
#include "dialogs.h"
#include "exportpage.h"
#include "flexgrid.h"
#include "masterpage.h"
#include "overviewpage.h"
#include "prerunchecksui.h"
#include "qtdialogs.h"
#include "rulespage.h"
#include "schedulerinput.h"
#include "schedulerrun.h"
#include "schooldocument.h"
#include "teacherpage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace kelvora {

// What the window last took from a run.
struct SchedulerRunView {
  // Outlives the run itself: the final state and the lessons left over are still read from here
  // after run_ is reset.
  SchedulerRun::Snapshot snapshot;
};

namespace {

// The window's own background: a pointer moving over it (not over a panel or
// a control) empties the hint label.
class Background : public QWidget {
 public:
  // Takes a reference to the window's label pointer, because the background is made before the
  // label and must see the pointer once it is set. Mouse tracking delivers moves without a button
  // held down.
  explicit Background(QLabel*& hint) : hint_(hint) { setMouseTracking(true); }

 protected:
  void mouseMoveEvent(QMouseEvent* event) override {
    // Qt passes a move that a panel ignores up to its parent, so arriving here does not mean the
    // pointer is over bare background; childAt() returning null does.
    if (hint_ && childAt(event->position().toPoint()) == nullptr) hint_->clear();
    QWidget::mouseMoveEvent(event);
  }

 private:
  QLabel*& hint_;
};

// Buttons from the top, then the hint label, then Exit alone at the bottom.
constexpr std::array<int, 9> kColumnOrder = {0, 3, 4, 1, 2, 5, 6, 8, 9};

}  // namespace

// The index is the button's number in Command1 and the number pageButtonClick() acts on, not its
// place in the column.
QString Form1::buttonCaption(int index) {
  switch (index) {
    case 0: return QStringLiteral("学校概况");
    case 1: return QStringLiteral("设定排课方案");
    case 2: return QStringLiteral("分配任教科目");
    case 3: return QStringLiteral("排课规则");
    case 4: return QStringLiteral("课标");
    case 5: return QStringLiteral("总课表预设");
    case 6: return QStringLiteral("电脑排课");
    case 7: return QStringLiteral("退出");
    case 8: return QStringLiteral("停止排课");
    case 9: return QStringLiteral("导出课程表");
    default: return {};
  }
}

// An index without a hint, such as 2, gives an empty string, and the label is then blank while the
// pointer is on that button.
QString Form1::buttonHint(int index) {
  switch (index) {
    case 0: return QStringLiteral("设置学校的班级数以及学部类型。");
    case 1: return QStringLiteral("选择各班级的排课规则以及课程标准");
    case 3: return QStringLiteral("定义排课的规则");
    case 4: return QStringLiteral("设定课程标准，可从教育部课程标准相关文件导入。");
    case 5: return QStringLiteral("查看/编辑总课表");
    case 6:
      return QStringLiteral(
          "进行电脑排课，需要一定时间，由老师分配情况难易度而定。如果不想等待可点击“停止排课”");
    case 7: return QStringLiteral("退出本软件");
    case 8: return QStringLiteral("停止排课");
    case 9: return QStringLiteral("当前课表保存为电子表格。");
    default: return {};
  }
}

// Builds the widgets but loads no data; that is left to start(). Without a `dialogs` argument the
// window uses Qt dialogs of its own, while a caller may pass another implementation.
Form1::Form1(const QString& programFolder, std::unique_ptr<Dialogs> dialogs, QWidget* parent)
    : QMainWindow(parent),
      programFolder_(programFolder),
      dataFiles_(std::make_unique<DataFiles>(programFolder)),
      dialogs_(dialogs ? std::move(dialogs) : std::make_unique<QtDialogs>(this)) {
  setWindowTitle(QStringLiteral("Kelvora"));
  auto* background = new Background(Label1);
  // Must come before buildButtons(), which fetches the central widget as the parent of the buttons
  // and the hint label.
  setCentralWidget(background);

  buildButtons();
  buildMenu();

  Picture1 = new OverviewPage(*this, background);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  Picture2 = new ClassPlanPage(*this, background);
  Picture2->setObjectName(QStringLiteral("Picture2"));
  Picture3 = new RulesPage(*this, background);
  Picture3->setObjectName(QStringLiteral("Picture3"));
  Picture4 = new CurriculumPage(*this, background);
  Picture4->setObjectName(QStringLiteral("Picture4"));
  Picture5 = new TeacherPage(*this, background);
  Picture5->setObjectName(QStringLiteral("Picture5"));
  Picture7 = new MasterPage(*this, background);
  Picture7->setObjectName(QStringLiteral("Picture7"));
  Picture8 = new ExportPage(*this, background);
  Picture8->setObjectName(QStringLiteral("Picture8"));
  for (QWidget* panel : pagePanels()) panel->hide();

  // An edit that cannot reach its file is reported once per file, after the
  // handler that made it has finished.
  dataFiles_->setWriteFailureHandler([this](const QString& name) {
    if (writeFailures_.contains(name)) return;
    writeFailures_ << name;
    QTimer::singleShot(0, this, [this, name] {
      // Called through `this` because the constructor's parameter of the same name, already moved
      // from, hides the member function.
      this->dialogs().message(QStringLiteral("无法写入%1（磁盘已满或文件不可写），刚才的修改没有保存。").arg(name));
    });
  });

  // Polls a run ten times a second. It stays stopped until startSchedulerRun() starts it.
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

// Covers a window destroyed without Exit or a close event; both of those close the files
// themselves and set ended_.
Form1::~Form1() {
  if (!ended_) dataFiles_->closeAll();
}

void Form1::buildButtons() {
  QWidget* background = centralWidget();
  for (int i = 0; i < 10; ++i) {
    auto* button = new QPushButton(buttonCaption(i), background);
    button->setObjectName(QStringLiteral("Command1_%1").arg(i));
    button->setMouseTracking(true);
    // Sends the button's pointer events through eventFilter(), which shows the hint.
    button->installEventFilter(this);
    connect(button, &QPushButton::clicked, this, [this, i] { pageButtonClick(i); });
    Command1[i] = button;
  }
  // Places the buttons 24 pixels apart though they are 25 high, so neighbours overlap by one
  // pixel. Button 3 is second and sits at y = 32; button 9 is last at y = 200 and ends at 225,
  // above the label at 232.
  for (int pos = 0; pos < int(kColumnOrder.size()); ++pos)
    Command1[kColumnOrder[pos]]->setGeometry(8, 8 + 24 * pos, 113, 25);
  Label1 = new QLabel(QStringLiteral("==="), background);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Taller than the classic 57 pixels so the longest hint is not cut; Exit
  // keeps its place below it.
  Label1->setGeometry(8, 232, 113, 112);
  Command1[7]->setGeometry(8, 352, 113, 25);
  // Stop has nothing to act on until a run begins; setButtonsForRun() switches it from then on.
  Command1[8]->setEnabled(false);
}

void Form1::buildMenu() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("文件"));
  QAction* open = file->addAction(QStringLiteral("打开学校…"), this, [this] { openSchool(); });
  open->setShortcut(QKeySequence::Open);
  QAction* save = file->addAction(QStringLiteral("保存学校…"), this, [this] { saveSchool(); });
  save->setShortcut(QKeySequence::Save);
  file->addSeparator();
  // Goes the same way as the Exit button, so edits on the open page are carried through before the
  // program ends.
  file->addAction(QStringLiteral("退出"), this, [this] { pageButtonClick(7); });
}

std::array<QWidget*, 7> Form1::pagePanels() const {
  return {Picture1, Picture2, Picture3, Picture4, Picture5, Picture7, Picture8};
}

// Only updates the label and hands the event on, so the button still reacts as usual.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
    for (int i = 0; i < 10; ++i)
      if (watched == Command1[i]) Label1->setText(buttonHint(i));
  }
  return QMainWindow::eventFilter(watched, event);
}

// Pages start at x = 128, clear of the button column that ends at 121. The two resized pages take
// the rest less an 8 pixel margin: an area of 1000 by 700 gives 864 by 684. A window smaller than
// the margins gives 0, not a negative size.
void Form1::layoutPages() {
  const QSize area = centralWidget() ? centralWidget()->size() : size();
  for (QWidget* panel : pagePanels()) panel->move(128, 8);
  const QSize big(std::max(0, area.width() - 136), std::max(0, area.height() - 16));
  Picture5->resize(big);
  Picture7->resize(big);
}

void Form1::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  layoutPages();
}

// Loads and shows everything once. Steps depend on earlier ones, since files are read into the
// model before the pages that display them are filled, so keep the order when adding to it.
void Form1::start() {
  // A second pass would append the scheme names to their lists again.
  if (started_) return;
  started_ = true;
  SchoolModel& m = model_;
  ExportPage& exportPage = *Picture8;

  // 1. Version.
  exportPage.showVersion();
  // 2. School name; a missing or unreadable mm.dat keeps the box's own text.
  if (const std::optional<QString> name = dataFiles_->readSchoolName())
    exportPage.loadSchoolName(*name);
  // 3-4. Settings, then the model files, all kept open until the end.
  const DataFiles::OpenReport opened = dataFiles_->openAll();
  const ExportSettings settings = dataFiles_->readSettings();
  exportPage.loadSettings(settings.minutesPerPeriod, settings.exportChecks[0],
                          settings.exportChecks[1], settings.exportChecks[2]);
  // 5. Period times and their end times.
  dataFiles_->loadPeriodTimes(m);
  exportPage.loadPeriodTimes();
  // 6. Master timetable and presets.
  dataFiles_->loadMaster(m);
  // 7. Zoom.
  m.masterZoom = 1;
  Picture7->applyMasterZoom();
  // 8. Fill the screen; editors start out of view.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    setGeometry(screen->availableGeometry());
  m.presetComboArmed = true;
  // 9. Fixed grid texts.
  exportPage.writeFixedTexts();
  Picture7->writeFixedTexts();
  Picture1->writeFixedTexts();
  Picture5->writeFixedTexts();
  // 10-11. Minutes and time lists.
  exportPage.fillMinutesList();
  exportPage.fillTimeList();
  // 12. Curriculum schemes and both scheme lists.
  dataFiles_->loadCurriculumSchemes(m);
  // Both lists are filled in scheme order, so a position in either one is the scheme's number.
  for (int i = 0; i < kCurriculumSchemes; ++i) {
    Picture4->addSchemeName(m.curriculumSchemes[i].name);
    Picture2->Combo5->addItem(m.curriculumSchemes[i].name);
  }
  // 13. Show scheme 0.
  Picture4->Combo4->setCurrentIndex(0);
  // 14. Two classes per grade to begin with.
  Picture1->showDefaultClassCounts();
  // 15. Place the pages.
  layoutPages();
  // 16-17. Class plan texts and the rule-scheme lists.
  Picture2->writeFixedTexts();
  Picture3->fillRuleSchemeList();
  Picture2->fillRuleSchemeList();
  // 18. Divisions.
  dataFiles_->loadDivisions(m);
  Picture1->loadOverview();
  // 19-20. Rules, showing scheme 0.
  dataFiles_->loadRules(m);
  Picture3->Combo2->setCurrentIndex(0);
  // 21-22. Subject and grade names.
  fillSubjectNames(m);
  Picture5->fillSubjectList();
  Picture7->fillPresetList();
  fillGradeShortNames(m);
  // 23-24. Overview grade list.
  Picture1->MSKS->setColWidth(4, 1560);
  Picture1->buildGradeList();
  // 25-26. Rule and curriculum grids.
  Picture3->writeSubjectLabels();
  Picture4->writeSubjectLabels();
  Picture3->writeFixedTexts();
  Picture4->writeFixedTexts();
  // 27-29. Classes, teachers, assignments.
  rebuildClassList();
  Picture5->initTeachers();
  clearAssignments();
  // 30-31. Master grid.
  writeMasterHeaders();
  Picture7->showTimetable();
  // 32. Curriculum totals for the finished start-up.
  showCurriculumScheme();

  if (!opened.allWritable()) {
    // Shown once the window is up, so the user sees it over the program.
    const QString files = opened.notWritable.join(QStringLiteral("、"));
    // A zero timer fires once the event loop is running. The file list is captured by value
    // because `opened` is gone by then.
    QTimer::singleShot(0, this, [this, files] {
      dialogs().message(QStringLiteral("程序文件夹不可写入（%1），本次所做的修改将不会保存。").arg(files));
    });
  }
}

// Copies the model and takes the name, minutes, options and term from the export page's widgets,
// so values typed there but not yet written to the data files are included.
SchoolDocument Form1::currentSchool() const {
  SchoolDocument doc;
  doc.model = model_;
  doc.schoolName = Picture8->Text3->text();
  // Keeps the minutes in the range of one byte: 300 is stored as 255.
  doc.minutesPerPeriod = std::clamp(Picture8->minutesPerPeriod(), 0, 255);
  for (int i = 0; i < SchoolDocument::kExportOptions; ++i) doc.exportOptions[i] = Picture8->Check2[i]->isChecked();
  doc.term = Picture8->selectedTerm();
  doc.hasTimetable = hasTimetable_;
  return doc;
}

void Form1::saveSchool() {
  // Refused during a run, when the timer keeps putting unfinished timetables into the model.
  if (isSchedulerRunning()) return;
  const std::optional<QString> chosen = dialogs().saveFile(
      QStringLiteral("保存学校"), QStringLiteral("Kelvora 学校 (*.kelvora)"), Picture8->Text3->text() + kSchoolDocumentExtension);
  if (!chosen) return;
  QString path = *chosen;
  // The ending is compared without regard to case, so a name that already has it in capitals is
  // not given a second one.
  if (!path.endsWith(kSchoolDocumentExtension, Qt::CaseInsensitive)) path += kSchoolDocumentExtension;
  const QString error = saveSchoolDocument(currentSchool(), path);
  if (!error.isEmpty()) dialogs().message(error);
}

void Form1::openSchool() {
  if (isSchedulerRunning()) return;
  const std::optional<QString> path =
      dialogs().openFile(QStringLiteral("打开学校"), QStringLiteral("Kelvora 学校 (*.kelvora)"));
  if (!path) return;
  const SchoolDocumentResult loaded = loadSchoolDocument(*path);
  // A document that fails to load leaves the current school as it was.
  if (!loaded.document) {
    dialogs().message(loaded.error);
    return;
  }
  // An error here comes after the new school is already on screen: it concerns writing the data
  // files, not reading the document.
  const QString error = showSchool(*loaded.document);
  if (!error.isEmpty()) dialogs().message(error);
}

// Replaces the school in the model, the data files and the pages. Returns the error from writing
// the files, empty if there was none, and brings the pages up to date in either case.
QString Form1::showSchool(const SchoolDocument& doc) {
  // Has to come before the model is replaced: stopping a run applies its last timetable to model_,
  // which would otherwise land in the new school.
  stopSchedulerRun();
  model_ = doc.model;
  const QString error = writePersistentHalf(doc, *dataFiles_);
  SchoolModel& m = model_;
  ExportPage& exportPage = *Picture8;
  {
    // What the document holds is on disk already: nothing is pending.
    const QSignalBlocker blockName(exportPage.Text3);
    const QSignalBlocker blockMinutes(exportPage.Combo8);
    exportPage.Text3->setText(doc.schoolName);
    exportPage.Combo8->setEditText(QString::number(doc.minutesPerPeriod) + QStringLiteral("分钟"));
    for (int i = 0; i < SchoolDocument::kExportOptions; ++i) {
      const QSignalBlocker block(exportPage.Check2[i]);
      exportPage.Check2[i]->setChecked(doc.exportOptions[i]);
    }
    // Term 1 selects the second button and any other value the first. Both are enabled only when
    // export option 0 is on.
    exportPage.Option1[doc.term == 1 ? 1 : 0]->setChecked(true);
    exportPage.Option1[0]->setEnabled(doc.exportOptions[0]);
    exportPage.Option1[1]->setEnabled(doc.exportOptions[0]);
  }
  exportPage.loadPeriodTimes();
  for (int i = 0; i < kCurriculumSchemes; ++i) {
    const QSignalBlocker block(Picture4->Combo4);
    Picture4->Combo4->setItemText(i, m.curriculumSchemes[i].name);
  }
  Picture1->loadOverview();
  Picture1->showClassCounts();
  // The list reports -1 when nothing is selected; scheme 0 is shown then.
  Picture3->showRuleScheme(std::max(0, Picture3->Combo2->currentIndex()));
  Picture2->showClassList();
  Picture5->showTeachers();
  writeMasterHeaders();
  Picture7->showTimetable();
  showCurriculumScheme();
  hasTimetable_ = doc.hasTimetable;
  // Cleared last, so a flag raised while the pages were being filled does not count as a user's
  // edit. A flag left set could make the next page change clear the assignments just loaded.
  m.overviewClassesDirty = m.overviewPeriodsDirty = m.classPlanDirty = m.curriculumDirty = false;
  m.exportSettingsDirty = m.schoolNameDirty = false;
  return error;
}

void Form1::rebuildClassList() { Picture2->rebuildClassList(); }
void Form1::clearAssignments() { Picture5->clearAssignments(); }
// Forgets the timetable as well, so a document saved afterwards does not claim to have one.
void Form1::resetMasterTimetable() {
  Picture7->resetMasterTimetable();
  hasTimetable_ = false;
}
void Form1::writeMasterHeaders() { Picture7->writeMasterHeaders(); }
void Form1::showCurriculumScheme() { Picture4->showCurriculumScheme(); }
void Form1::refreshAssignmentList() { Picture5->refreshAssignmentList(); }
// The qualified name reaches the free function; unqualified, the call would find this member
// again.
bool Form1::runPreRunChecks() { return kelvora::runPreRunChecks(*this); }
// An earlier run is ended first, so its last timetable is in the model before the new input is
// built. The view is replaced too, so no state of the old run shows in the new one.
void Form1::startSchedulerRun() {
  stopSchedulerRun();
  auto input = std::make_shared<const SchedulerInput>(model_);
  // A seed set on the window is used as it is; otherwise one is taken from the clock.
  run_ = std::make_unique<SchedulerRun>(input, schedulerSeed_.value_or(SchedulerRun::clockSeed()));
  runView_ = std::make_unique<SchedulerRunView>();
  run_->start();
  Picture7->showRunStatus(QStringLiteral("正在排课……"));
  Timer1->start();
}

// True from the start until the run is dropped, so also for the short time between its end and the
// timer tick that notices it.
bool Form1::isSchedulerRunning() const { return run_ != nullptr; }

// Copies the run's latest state into the view. The model and the master page change only if
// latest() returns true and the snapshot holds a timetable.
void Form1::applyRunSnapshot() {
  if (!run_) return;
  if (run_->latest(runView_->snapshot) && runView_->snapshot.hasTimetable) {
    runView_->snapshot.timetable.applyTo(model_);
    Picture7->showRunTimetable();
    hasTimetable_ = true;
  }
}

namespace {
// What is still missing at the end of an unfinished repair: the count, which
// is the sum of the list, and with `list` one line a class and subject, every
// one of them (a long list scrolls in the message box).
QString unplacedText(const SchedulerRun::Snapshot& s, bool list) {
  // Counts of 2 and 1 give a headline of 3 lessons and, with `list`, two further lines.
  int total = 0;
  for (const auto& lesson : s.unplacedLessons) total += lesson.count;
  QString text = QStringLiteral("排课未完成：有 %1 节课排不下").arg(total);
  if (list)
    for (const auto& lesson : s.unplacedLessons) text += u'\n' + lesson.text;
  return text;
}
}  // namespace

// Writes the view's state to the master page's status line. Elapsed time is divided by 1000 and
// shown to one decimal, so a count of 12340 reads 12.3.
void Form1::showRunProgress() {
  const auto& s = runView_->snapshot;
  const QString seconds = QString::number(double(s.elapsed.count()) / 1000.0, 'f', 1);
  switch (s.state) {
    case SchedulerRun::State::Running:
      if (s.phase == SchedulerRun::Phase::Repair)
        Picture7->showRunStatus(QStringLiteral("正在调整：还有 %1 节课未排，已用 %2 秒").arg(s.unplaced).arg(seconds));
      else
        Picture7->showRunStatus(QStringLiteral("正在排课：第 %1 次尝试，已用 %2 秒").arg(s.attempts).arg(seconds));
      break;
    case SchedulerRun::State::Completed:
      if (s.repairSteps > 0)
        Picture7->showRunStatus(QStringLiteral("排课完成：共尝试 %1 次，调整 %2 步，用时 %3 秒")
                                    .arg(s.attempts).arg(s.repairSteps).arg(seconds));
      else
        Picture7->showRunStatus(QStringLiteral("排课完成：共尝试 %1 次，用时 %2 秒").arg(s.attempts).arg(seconds));
      break;
    case SchedulerRun::State::Incomplete:
      Picture7->showRunStatus(unplacedText(s, false) + QStringLiteral("，用时 %1 秒").arg(seconds));
      break;
    case SchedulerRun::State::Failed:
      Picture7->showRunStatus(QStringLiteral("排课失败：共尝试 %1 次，用时 %2 秒").arg(s.attempts).arg(seconds));
      break;
    case SchedulerRun::State::Stopped:
      Picture7->showRunStatus(QStringLiteral("已停止排课：共尝试 %1 次，用时 %2 秒").arg(s.attempts).arg(seconds));
      break;
  }
}

// One poll of the run. While it is running this only updates the display; once it has ended, the
// run is collected, dropped and its outcome reported.
void Form1::Timer1_Timer() {
  if (!run_) {
    Timer1->stop();
    return;
  }
  applyRunSnapshot();
  showRunProgress();
  const SchedulerRun::State state = runView_->snapshot.state;
  if (state == SchedulerRun::State::Running) return;
  Timer1->stop();
  run_->wait();
  // Taken again after the wait, so anything the run published between the first look and its end
  // is not lost.
  applyRunSnapshot();
  const QString message = runView_->snapshot.result.message;
  const QString missing = unplacedText(runView_->snapshot, true);
  // Dropped before pageButtonClick(8), so stopScheduling() finds no run to stop and does not
  // report the missing lessons a second time.
  run_.reset();
  if (state == SchedulerRun::State::Completed) {
    pageButtonClick(8);
    dialogs().message(QStringLiteral("排课完成"));
  } else if (state == SchedulerRun::State::Incomplete) {
    // The repair placed all it could; what is left cannot fit, and why.
    pageButtonClick(8);
    dialogs().message(missing);
  } else if (state == SchedulerRun::State::Failed) {
    // Only "停止排课" stays enabled until the user presses it.
    dialogs().message(message);
  }
}

// Ends the run and keeps its last result; without a run it just stops the timer. It blocks until
// the run has finished. The timer goes first, and the last snapshot is read after the wait, when
// the run can publish no more.
void Form1::stopSchedulerRun() {
  Timer1->stop();
  if (!run_) return;
  run_->requestStop();
  run_->wait();
  applyRunSnapshot();
  showRunProgress();
  run_.reset();
}

void Form1::curriculumSchemeRenamed(int) { Picture2->refreshNames(); }
void Form1::teachersRenamed() { Picture2->refreshNames(); }

// During a run Stop is the one button enabled; otherwise it is the one disabled.
void Form1::setButtonsForRun(bool running) {
  for (int i = 0; i < 10; ++i) Command1[i]->setEnabled(running ? i == 8 : i != 8);
}

// Handles a button number from the column, the menu or the end of a run. The commit steps ask
// which page is showing, so they must come before the panels are hidden.
void Form1::pageButtonClick(int index) {
  SchoolModel& m = model_;
  // Commit the page being left.
  if (!Picture2->isHidden() && m.classPlanDirty) {
    refreshAssignmentList();
    clearAssignments();
  }
  // New class counts make the class list, the assignments and the timetable out of date. The list
  // is rebuilt before the assignments are cleared.
  if (!Picture1->isHidden() && m.overviewClassesDirty) {
    rebuildClassList();
    clearAssignments();
    resetMasterTimetable();
  }
  // A change of periods alters the master headers and the curriculum totals and drops the
  // timetable, but leaves the assignments.
  if (!Picture1->isHidden() && m.overviewPeriodsDirty) {
    writeMasterHeaders();
    showCurriculumScheme();
    resetMasterTimetable();
  }
  if (!Picture4->isHidden() && m.curriculumDirty) {
    refreshAssignmentList();
    clearAssignments();
  }

  for (QWidget* panel : pagePanels()) panel->hide();

  switch (index) {
    case 0:
      // Flags are cleared on entering a page, not on leaving it, so they record the edits of the
      // present visit. On later presses the hidden test above keeps an old flag from acting again.
      m.overviewClassesDirty = false;
      m.overviewPeriodsDirty = false;
      Picture1->show();
      break;
    case 1:
      Picture2->show();
      m.classPlanDirty = false;
      break;
    case 2: Picture5->show(); break;
    case 3: Picture3->show(); break;
    case 4:
      Picture4->show();
      m.curriculumDirty = false;
      break;
    case 5: Picture7->show(); break;
    case 6:
      // A failed check returns before any button is switched or a run is started.
      if (!runPreRunChecks()) return;
      Picture7->show();
      setButtonsForRun(true);
      startSchedulerRun();
      break;
    case 7: exitProgram(); break;
    case 8: stopScheduling(); break;
    case 9: Picture8->show(); break;
    default: break;
  }
}

// Ends a run at the user's request and gives the buttons back. It is also reached after a run
// ended by itself, when it merely restores the buttons.
void Form1::stopScheduling() {
  Timer1->stop();
  // Noted first, because stopSchedulerRun() drops run_. The view is created together with the run,
  // so it exists whenever run_ does.
  const bool wasRepairing = run_ && runView_->snapshot.phase == SchedulerRun::Phase::Repair;
  stopSchedulerRun();
  setButtonsForRun(false);
  // A repair stopped before it finished says which lessons are still missing.
  if (wasRepairing && runView_ && runView_->snapshot.state == SchedulerRun::State::Stopped &&
      !runView_->snapshot.unplacedLessons.empty())
    dialogs().message(unplacedText(runView_->snapshot, true));
}

// Saves the export settings and the school name if they were changed, then closes the window.
// Failures are gathered into one message and do not keep the program open.
void Form1::exitProgram() {
  if (ended_) return;
  QStringList failed;
  if (model_.exportSettingsDirty) {
    ExportSettings settings;
    // A minutes value past a byte is kept at the nearest value a byte holds.
    settings.minutesPerPeriod = std::uint8_t(std::clamp(Picture8->minutesPerPeriod(), 0, 255));
    // Settings hold options 1 to 3 of the page, shifted down by one: exportChecks[0] comes from
    // Check2[1].
    for (int i = 0; i < 3; ++i) settings.exportChecks[i] = Picture8->Check2[i + 1]->isChecked() ? 1 : 0;
    if (!dataFiles_->writeSettings(settings)) failed << DataFiles::fileName(DataFiles::SetIni);
  }
  // Comes after the settings are written and before the school name, which is saved once the data
  // files are closed.
  dataFiles_->closeAll();
  if (model_.schoolNameDirty && !dataFiles_->writeSchoolName(Picture8->Text3->text()))
    failed << QStringLiteral("mm.dat");
  if (!failed.isEmpty())
    dialogs().message(QStringLiteral("无法写入%1，学校名称或导出设置未能保存。").arg(failed.join(QStringLiteral("、"))));
  // Set before close(), so the close event neither closes the files again nor emits programEnded a
  // second time.
  ended_ = true;
  emit programEnded();
  close();
}

// Reached both from exitProgram() and from the window's own close button. A run is stopped and
// waited for in either case, and the close is accepted without asking.
void Form1::closeEvent(QCloseEvent* event) {
  stopSchedulerRun();
  if (!ended_) {
    // Closing by other means than Exit keeps the settings and the name unsaved.
    dataFiles_->closeAll();
    ended_ = true;
    emit programEnded();
  }
  event->accept();
}

}  // namespace kelvora
