#include "form1.h"

#include "assignmenttabledialog.h"
#include "classplanpage.h"
#include "curriculumpage.h"
#include "datafiles.h"
#include "dialogs.h"
#include "exportpage.h"
#include "flexgrid.h"
#include "improvedialog.h"
#include "masterpage.h"
#include "overviewpage.h"
#include "prerunchecksui.h"
#include "qtdialogs.h"
#include "rulespage.h"
#include "runcontrol.h"
#include "schooldocument.h"
#include "schoolsaving.h"
#include "schoolsession.h"
#include "classlist.h"
#include "schoolstartup.h"
#include "teacherpage.h"
#include "timetablewindow.h"
#include "workloaddialog.h"
#include "naming.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QDir>
#include <QTimer>

namespace kelvora {

namespace {

// The window's own background: a pointer moving over it (not over a panel or
// a control) empties the hint label.
class Background : public QWidget {
 public:
  explicit Background(QLabel*& hint) : hint_(hint) { setMouseTracking(true); }

 protected:
  void mouseMoveEvent(QMouseEvent* event) override {
    if (hint_ && childAt(event->position().toPoint()) == nullptr) hint_->clear();
    QWidget::mouseMoveEvent(event);
  }

 private:
  QLabel*& hint_;
};

// Buttons from the top, then the hint label, then Exit alone at the bottom.
constexpr std::array<int, 9> kColumnOrder = {0, 3, 4, 1, 2, 5, 6, 8, 9};

}  // namespace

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

Form1::Form1(const QString& programFolder, std::unique_ptr<Dialogs> dialogs, QWidget* parent)
    : QMainWindow(parent),
      programFolder_(programFolder),
      session_(std::make_unique<SchoolSession>(std::make_unique<DataFiles>(programFolder))),
      dialogs_(dialogs ? std::move(dialogs) : std::make_unique<QtDialogs>(this)) {
  setWindowTitle(QStringLiteral("Kelvora"));
  auto* background = new Background(Label1);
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
  dataFiles().setWriteFailureHandler([this](const QString& name) {
    if (writeFailures_.contains(name)) return;
    writeFailures_ << name;
    QTimer::singleShot(0, this, [this, name] {
      this->dialogs().message(QStringLiteral("无法写入%1（磁盘已满或文件不可写），刚才的修改没有保存。").arg(name));
    });
  });

  run_ = new RunControl(*session_, *Picture7, *dialogs_, this);
  // Stopping writes the recovery document, so the finished timetable is safe
  // before its message waits for the user.
  run_->onFinished = [this] {
    pageButtonClick(PageButton::Stop);
    if (timetableWindow_) timetableWindow_->refresh();
    showRunReport();
  };
  run_->onOpenTimetable = [this] { openTimetableWindow(); };
  // "继续尝试" after an unfinished run: the run shows as running again, with
  // "停止排课" to end it.
  run_->onContinue = [this] {
    for (QWidget* panel : pagePanels()) panel->hide();
    Picture7->show();
    setButtonsForRun(true);
  };
  Timer1 = run_->timer();

  // Every edit, undo and redo shows on the pages; the title's "*" and the
  // 编辑 menu follow the history.
  connect(session_.get(), &SchoolSession::changed, this, [this](unsigned parts) { schoolChanged(parts); });
  connect(session_.get(), &SchoolSession::historyChanged, this, [this] {
    if (ended_) return;
    updateTitle();
    updateEditMenu();
  });
}

Form1::~Form1() {
  // The timetable window works on the session: it goes first.
  delete timetableWindow_;
  timetableWindow_ = nullptr;
  // So do the 任课表 and 课时统计 windows.
  delete findChild<AssignmentTableDialog*>(QString(), Qt::FindDirectChildrenOnly);
  delete findChild<WorkloadDialog*>(QString(), Qt::FindDirectChildrenOnly);
  if (!ended_) dataFiles().closeAll();
}

void Form1::rememberWindowPlaces(const QString& folder) {
  placesFolder_ = folder;
  Picture8->useSettings(folder);
}

void Form1::saveTimetableWindowPlace() {
  if (placesFolder_.isEmpty() || !timetableWindow_) return;
  QSettings settings(QDir(placesFolder_).filePath(QStringLiteral("kelvora.ini")), QSettings::IniFormat);
  settings.setValue(QStringLiteral("timetableWindow/geometry"), timetableWindow_->saveGeometry());
}

const SchoolModel& Form1::model() const { return session_->model(); }
DataFiles& Form1::dataFiles() { return *session_->files(); }

void Form1::buildButtons() {
  QWidget* background = centralWidget();
  for (int i = 0; i < 10; ++i) {
    auto* button = new QPushButton(buttonCaption(i), background);
    button->setObjectName(QStringLiteral("Command1_%1").arg(i));
    button->setMouseTracking(true);
    button->installEventFilter(this);
    connect(button, &QPushButton::clicked, this, [this, i] { pageButtonClick(static_cast<PageButton>(i)); });
    Command1[i] = button;
  }
  for (int pos = 0; pos < int(kColumnOrder.size()); ++pos)
    Command1[kColumnOrder[pos]]->setGeometry(8, 8 + 24 * pos, 113, 25);
  Label1 = new QLabel(QStringLiteral("==="), background);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Taller than the 57 pixels of the original layout so the longest hint is not cut; Exit
  // keeps its place below it.
  Label1->setGeometry(8, 232, 113, 112);
  Command1[7]->setGeometry(8, 352, 113, 25);
  Command1[8]->setEnabled(false);
}

void Form1::buildMenu() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("文件"));
  fileMenu_ = file;
  file->addAction(QStringLiteral("新建学校…"), this, [this] { newSchool(); });
  QAction* open = file->addAction(QStringLiteral("打开学校…"), this, [this] { openSchool(); });
  open->setShortcut(QKeySequence::Open);
  QAction* save = file->addAction(QStringLiteral("保存学校…"), this, [this] { saveSchool(); });
  save->setShortcut(QKeySequence::Save);
  recentMenu_ = file->addMenu(QStringLiteral("最近的学校"));
  connect(recentMenu_, &QMenu::aboutToShow, this, [this] { fillRecentMenu(); });
  fillRecentMenu();
  file->addSeparator();
  file->addAction(QStringLiteral("退出"), this, [this] { pageButtonClick(PageButton::Exit); });
  // Every edit of the school is one step: a page's pick, an import, a run, a
  // move in the timetable window.
  QMenu* edit = menuBar()->addMenu(QStringLiteral("编辑"));
  undoAction_ = edit->addAction(QStringLiteral("撤销"), this, [this] { undo(); });
  undoAction_->setObjectName(QStringLiteral("undoAction"));
  undoAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  redoAction_ = edit->addAction(QStringLiteral("重做"), this, [this] { redo(); });
  redoAction_->setObjectName(QStringLiteral("redoAction"));
  redoAction_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  updateEditMenu();
  // The finished timetable and what it must keep to.
  timetableMenu_ = menuBar()->addMenu(QStringLiteral("课表"));
  QAction* adjust = timetableMenu_->addAction(QStringLiteral("查看与调整课表…"), this, [this] { openTimetableWindow(); });
  adjust->setObjectName(QStringLiteral("openTimetableWindow"));
  adjust->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  timetableMenu_->addAction(QStringLiteral("教研活动与场地…"), this, [this] { Picture3->editActivitiesAndVenues(); });
  QAction* improve = timetableMenu_->addAction(QStringLiteral("优化课表…"), this, [this] {
    if (isSchedulerRunning()) {
      dialogs().message(QStringLiteral("正在排课，请等排课结束后再优化课表。"));
      return;
    }
    ImproveDialog(*session_, *dialogs_, this).exec();
  });
  improve->setObjectName(QStringLiteral("openImproveDialog"));
  QAction* assignments = timetableMenu_->addAction(QStringLiteral("任课表…"), this, [this] {
    if (!isSchedulerRunning()) AssignmentTableDialog::showFor(this, *session_, *dialogs_);
  });
  assignments->setObjectName(QStringLiteral("openAssignmentTable"));
  timetableMenu_->addAction(QStringLiteral("课时统计…"), this, [this] { WorkloadDialog::showFor(this, *session_, *dialogs_); })
      ->setObjectName(QStringLiteral("openWorkload"));
}

std::array<QWidget*, 7> Form1::pagePanels() const {
  return {Picture1, Picture2, Picture3, Picture4, Picture5, Picture7, Picture8};
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
    for (int i = 0; i < 10; ++i)
      if (watched == Command1[i]) Label1->setText(buttonHint(i));
  }
  return QMainWindow::eventFilter(watched, event);
}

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

void Form1::start() {
  if (started_) return;
  started_ = true;

  // The model routine reads the school from the data files, which stay open
  // until the end; the pages then only show it.
  Picture8->showVersion();
  const DataFiles::OpenReport opened = dataFiles().openAll();
  std::unique_ptr<SchoolDocument> school = schoolFromDataFiles(dataFiles());
  // As the pages have always left it: the export settings count as loaded
  // (Exit writes them back), and so does a school name read from mm.dat.
  school->model.exportSettingsDirty = true;
  school->model.schoolNameDirty = dataFiles().readSchoolName().has_value();
  session_->load(*school, false);

  // Fill the screen; the master grid starts with the whole week in view and
  // every in-cell editor out of view.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    setGeometry(screen->availableGeometry());
  Picture7->masterZoom = 1;
  Picture7->applyMasterZoom();
  Picture7->presetComboArmed = true;

  // The pages' fixed texts and lists.
  Picture8->writeFixedTexts();
  Picture7->writeFixedTexts();
  Picture1->writeFixedTexts();
  Picture5->writeFixedTexts();
  Picture8->fillMinutesList();
  Picture8->fillTimeList();
  for (int i = 0; i < kCurriculumSchemes; ++i) {
    Picture4->addSchemeName(model().curriculumSchemes[i].name);
    Picture2->addCurriculumSchemeName(model().curriculumSchemes[i].name);
  }
  layoutPages();
  Picture2->writeFixedTexts();
  Picture3->fillRuleSchemeList();
  Picture2->fillRuleSchemeList();
  Picture5->fillSubjectList();
  Picture7->fillPresetList();
  Picture3->writeSubjectLabels();
  Picture4->writeSubjectLabels();
  Picture3->writeFixedTexts();
  Picture4->writeFixedTexts();
  Picture3->chooseScheme(0);
  Picture4->chooseScheme(0);
  Picture7->writeMasterHeaders();

  // The school on every page.
  pagesReady_ = true;
  schoolChanged(kAllSchoolParts);
  updateTitle();

  schoolNameFileRefused_ = opened.notReadable.contains(QStringLiteral("mm.dat")) ||
                          opened.notWritable.contains(QStringLiteral("mm.dat"));

  // Shown once the window is up, so the user sees it over the program.
  if (!opened.notReadable.isEmpty()) {
    const QString files = opened.notReadable.join(QStringLiteral("、"));
    QTimer::singleShot(0, this, [this, files] {
      dialogs().message(QStringLiteral("程序文件夹中的数据文件无法读取（%1），这些数据按空白处理，对它们的修改将不会保存。"
                                       "请把它们换成可读写的普通文件后重新启动本软件。")
                            .arg(files));
    });
  } else if (!opened.allWritable()) {
    const QString files = opened.notWritable.join(QStringLiteral("、"));
    QTimer::singleShot(0, this, [this, files] {
      dialogs().message(QStringLiteral("程序文件夹不可写入（%1），本次所做的修改将不会保存。").arg(files));
    });
  }
}

SchoolDocument Form1::currentSchool() const { return session_->school(); }

QString Form1::showSchool(const SchoolDocument& doc) {
  stopSchedulerRun();
  endFailedRun();
  run_->clearReport();  // another school: the last run's list and line were not its own
  Picture7->hideRunStatus();
  SchoolDocument shown = doc;
  // A timetable that comes with a document is not the next run's to replace
  // without asking.
  shown.model.timetableEdited = shown.hasTimetable;
  const QString error = session_->load(shown, true);
  showRunReport();
  return error;
}

void Form1::schoolChanged(unsigned parts) {
  if (!pagesReady_) return;
  const auto any = [parts](unsigned which) { return (parts & which) != 0; };
  const SchoolDocument& doc = session_->school();
  if (any(PartSettings | PartPeriodTimes)) {
    std::array<bool, ExportPage::kOptions> options{};
    std::copy(doc.exportOptions.begin(), doc.exportOptions.end(), options.begin());
    Picture8->showDocumentSettings(doc.schoolName, doc.minutesPerPeriod, options, doc.term);
    Picture8->loadPeriodTimes();
  }
  if (any(PartDivisions)) Picture1->loadOverview();
  if (any(PartDivisions | PartClasses)) Picture1->showClassCounts();
  if (any(PartSubjects)) showSubjectNames();
  if (any(PartRules)) Picture3->showRuleScheme(Picture3->shownScheme());
  if (any(PartCurriculum)) Picture4->showSchemeNames();
  if (any(PartCurriculum | PartDivisions)) Picture4->showCurriculumScheme();
  if (any(PartClasses | PartCurriculum)) Picture2->showClassList();
  else if (any(PartTeachers)) Picture2->refreshNames();
  if (any(PartClasses)) Picture7->setClassRows();
  if (any(PartMaster | PartClasses | PartSubjects)) Picture7->showTimetable();
  if (any(PartTeachers | PartAssignment | PartClasses | PartCurriculum | PartSubjects)) Picture5->showTeachers();
  else if (any(PartLimits | PartDivisions)) Picture5->showFreeSlots();
  if (timetableWindow_ && timetableWindow_->isVisible()) timetableWindow_->refresh();
}

void Form1::showSubjectNames() {
  Picture3->writeSubjectLabels();
  Picture4->writeSubjectLabels();
  // The subject choosers of the teacher and master pages list subjects 0..26 in order.
  for (auto* chooser : {Picture5->findChild<QComboBox*>(QStringLiteral("Combo6")),
                        Picture7->findChild<QComboBox*>(QStringLiteral("Combo7"))})
    for (int s = 0; chooser && s < kListedSubjects && s < chooser->count(); ++s)
      chooser->setItemText(s, subjectDisplayName(model(), s));
}

void Form1::closeTimetableWindow() {
  if (!timetableWindow_ || !timetableWindow_->isVisible()) return;
  saveTimetableWindowPlace();
  timetableWindow_->hide();
}

bool Form1::undo() {
  if (isSchedulerRunning()) return false;
  return session_->undo();
}

bool Form1::redo() {
  if (isSchedulerRunning()) return false;
  return session_->redo();
}

void Form1::updateEditMenu() {
  if (!undoAction_) return;
  const bool idle = !run_ || !isSchedulerRunning();
  undoAction_->setEnabled(idle && session_->canUndo());
  undoAction_->setText(session_->canUndo() ? QStringLiteral("撤销：") + session_->undoText() : QStringLiteral("撤销"));
  redoAction_->setEnabled(idle && session_->canRedo());
  redoAction_->setText(session_->canRedo() ? QStringLiteral("重做：") + session_->redoText() : QStringLiteral("重做"));
}

TimetableWindow* Form1::openTimetableWindow() {
  if (isSchedulerRunning()) {
    dialogs().message(QStringLiteral("正在排课，请等排课结束后再查看与调整课表。"));
    return nullptr;
  }
  if (!timetableWindow_) {
    // A window of its own: not kept above the main window.
    timetableWindow_ = new TimetableWindow(*session_, *dialogs_, nullptr);
    if (!placesFolder_.isEmpty()) {
      const QSettings settings(QDir(placesFolder_).filePath(QStringLiteral("kelvora.ini")), QSettings::IniFormat);
      const QByteArray place = settings.value(QStringLiteral("timetableWindow/geometry")).toByteArray();
      if (!place.isEmpty()) timetableWindow_->restoreGeometry(place);
    }
    connect(timetableWindow_, &QDialog::finished, this, [this] { saveTimetableWindowPlace(); });
    timetableWindow_->headingSource = [this] { return PrintHeading{session_->school().schoolName, session_->school().term}; };
    timetableWindow_->confirmHeading = [this](PrintHeading& heading) {
      return !printHeadingQuestion || printHeadingQuestion(timetableWindow_, heading);
    };
    timetableWindow_->onTimetableChanged = [this] { Picture7->showTimetable(); };
    timetableWindow_->onSave = [this] { saveSchool(); };
  }
  timetableWindow_->refresh();
  showRunReport();
  timetableWindow_->setEnabled(true);
  timetableWindow_->show();
  timetableWindow_->raise();
  timetableWindow_->activateWindow();
  return timetableWindow_;
}

void Form1::rebuildClassList() {
  session_->edit(QStringLiteral("重建班级列表"), [](SchoolDocument& doc) {
    std::array<int, kGrades> counts{};
    std::copy_n(doc.model.classCounts.begin(), kGrades, counts.begin());
    commitClassCounts(doc.model, counts);
  });
}
void Form1::clearAssignments() { Picture5->clearAssignments(); }
void Form1::resetMasterTimetable() { Picture7->resetMasterTimetable(); }
bool Form1::runPreRunChecks() {
  const bool mayStart = kelvora::runPreRunChecks(model(), Picture5->teacherRows(), dialogs());
  if (!mayStart) pageButtonClick(PageButton::Teachers);
  return mayStart;
}
void Form1::startSchedulerRun() {
  stopSchedulerRun();
  run_->start();
}

void Form1::stopSchedulerRun() { run_->stop(); }
bool Form1::isSchedulerRunning() const { return run_->isRunning(); }
void Form1::setSchedulerSeed(std::optional<std::uint64_t> seed) { run_->setSeed(seed); }
void Form1::Timer1_Timer() { run_->poll(); }

void Form1::teachersRenamed() { Picture2->refreshNames(); }
void Form1::classListShown() { Picture7->setClassRows(); }

void Form1::setButtonsForRun(bool running) {
  for (int i = 0; i < 10; ++i) Command1[i]->setEnabled(running ? i == 8 : i != 8);
  // A run rewrites the timetable: no hand moves and no undo meanwhile.
  if (timetableWindow_) timetableWindow_->setEnabled(!running);
  updateEditMenu();
}

void Form1::endFailedRun() {
  if (isSchedulerRunning() || !Command1[8]->isEnabled()) return;
  setButtonsForRun(false);
}

void Form1::pageButtonClick(PageButton button) {
  // Typing on one page and typing on the next are two steps.
  session_->endMerge();
  for (QWidget* panel : pagePanels()) panel->hide();

  switch (button) {
    case PageButton::Overview: Picture1->show(); break;
    case PageButton::ClassPlan: Picture2->show(); break;
    case PageButton::Teachers: Picture5->show(); break;
    case PageButton::Rules: Picture3->show(); break;
    case PageButton::Curriculum: Picture4->show(); break;
    case PageButton::Master: Picture7->show(); break;
    case PageButton::Schedule:
      if (!runPreRunChecks()) return;
      if (!mayReplaceTimetable()) {
        Picture7->show();
        return;
      }
      Picture7->show();
      setButtonsForRun(true);
      startSchedulerRun();
      break;
    case PageButton::Exit: exitProgram(); break;
    case PageButton::Stop: stopScheduling(); break;
    case PageButton::Export: Picture8->show(); break;
  }
  if (!ended_) updateTitle();
}

bool Form1::mayReplaceTimetable() {
  const SchoolDocument& doc = session_->school();
  if (!doc.hasTimetable || !doc.model.timetableEdited) return true;
  const int answer = dialogs().choose(QStringLiteral("当前课表有手工调整，重新排课将替换它。是否先固定当前所有课？"),
                                      {QStringLiteral("固定后排课"), QStringLiteral("直接排课"), QStringLiteral("取消")});
  if (answer == 0) {
    session_->edit(QStringLiteral("固定当前所有课"), [](SchoolDocument& d) { fixAllLessons(d.model); });
    return true;
  }
  return answer == 1;
}

void Form1::showRunReport() {
  if (timetableWindow_) timetableWindow_->setRunReport(run_->reportHeadline(), run_->reportLessons());
}

void Form1::stopScheduling() {
  const QString missing = run_->stopByUser();
  setButtonsForRun(false);
  showRunReport();
  // What the run reached is kept, and so is a copy of it in case of a crash.
  writeRecovery();
  if (!missing.isEmpty()) dialogs().message(missing);
}

bool Form1::mayEnd() {
  if (!started_ || !isSchoolChanged()) return true;
  const MessageAnswer answer = dialogs().message(QStringLiteral("学校信息尚未保存，是否保存？"),
                                                 MessageButtons::YesNoCancel, MessageIcon::Question);
  if (answer == MessageAnswer::No) return true;
  if (answer != MessageAnswer::Yes) return false;
  // What a run has reached is kept and saved with the rest.
  if (isSchedulerRunning()) {
    run_->stop();
    setButtonsForRun(false);
  }
  return documentPath_.isEmpty() ? saveSchool() : saveSchoolTo(documentPath_);
}

void Form1::exitProgram() {
  if (ended_ || !mayEnd()) return;
  endWatching();
  QStringList failed;
  const SchoolDocument& doc = session_->school();
  if (doc.model.exportSettingsDirty) {
    ExportSettings settings;
    // A minutes value past a byte is kept at the nearest value a byte holds.
    settings.minutesPerPeriod = std::uint8_t(std::clamp(doc.minutesPerPeriod, 0, 255));
    for (int i = 0; i < 3; ++i) settings.exportChecks[i] = doc.exportOptions[std::size_t(i + 1)] ? 1 : 0;
    if (!dataFiles().writeSettings(settings)) failed << DataFiles::fileName(DataFiles::SetIni);
  }
  dataFiles().closeAll();
  // A refused mm.dat was named at start-up already; it is not said twice.
  if (doc.model.schoolNameDirty && !schoolNameFileRefused_ && !dataFiles().writeSchoolName(doc.schoolName))
    failed << QStringLiteral("mm.dat");
  if (!failed.isEmpty())
    dialogs().message(QStringLiteral("无法写入%1，学校名称或导出设置未能保存。").arg(failed.join(QStringLiteral("、"))));
  ended_ = true;
  emit programEnded();
  close();
  closeTimetableWindow();
}

void Form1::closeEvent(QCloseEvent* event) {
  if (!ended_ && !mayEnd()) {
    event->ignore();
    return;
  }
  stopSchedulerRun();
  if (!ended_) {
    endWatching();
    // Closing by other means than Exit keeps the settings and the name unsaved.
    dataFiles().closeAll();
    ended_ = true;
    emit programEnded();
  }
  closeTimetableWindow();
  event->accept();
}

}  // namespace kelvora
