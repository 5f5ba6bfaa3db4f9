// Start-up, shutdown and page navigation of the main window.
#include "testwindow.h"
#include "curriculumpage.h"
#include "datafiles.h"
#include "exportpage.h"
#include "flexgrid.h"
#include "form1.h"
#include "schooldocument.h"
#include "schoolsession.h"
#include "masterpage.h"
#include "overviewpage.h"
#include "rulespage.h"
#include "scripteddialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace kelvora;
using kelvora::test::control;
using kelvora::test::ScriptedDialogs;

namespace {

QByteArray readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A window whose run only records its steps, so their order can be checked.
class SpyForm : public Form1 {
 public:
  using Form1::Form1;
  QStringList calls;
  bool recording = false;
  bool checksPass = true;
  bool runPreRunChecks() override {
    if (recording) calls << QStringLiteral("runPreRunChecks");
    return checksPass;
  }
  void startSchedulerRun() override {
    if (recording) calls << QStringLiteral("startSchedulerRun");
  }
};

struct Window {
  QTemporaryDir dir;
  ScriptedDialogs* dialogs = nullptr;
  std::unique_ptr<SpyForm> form;

  void open() {
    auto d = std::make_unique<ScriptedDialogs>();
    dialogs = d.get();
    form = std::make_unique<SpyForm>(dir.path(), std::move(d));
    form->start();
  }
  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

}  // namespace

TEST(Form1StartUp, AllFilesMissingGivesAnEmptySchool) {
  Window w;
  w.open();
  auto& f = *w.form;
  // Every model file exists afterwards, created empty.
  for (const char* name : {"set.ini", "ks.dat", "kmgh.dat", "kb.dat", "prec.dat", "pyrec.dat", "sjj.dat"})
    EXPECT_TRUE(QFile::exists(w.path(name))) << name;
  EXPECT_FALSE(QFile::exists(w.path("mm.dat")));
  EXPECT_EQ(control<QLineEdit>(f.Picture8, QStringLiteral("Text3"))->text(), QStringLiteral("输入学校名称"));
  EXPECT_FALSE(f.model().schoolNameDirty);
  FlexGrid* msks = control<FlexGrid>(f.Picture1, QStringLiteral("MSKS"));
  const QString heads[3] = {QStringLiteral("小学(0)"), QStringLiteral("初中(0)"), QStringLiteral("高中(0)")};
  for (int d = 0; d < 3; ++d) {
    EXPECT_EQ(msks->text(d + 1, 0), heads[d]);
    EXPECT_EQ(msks->text(d + 1, 1), QStringLiteral("否"));
    EXPECT_EQ(msks->text(d + 1, 2), QStringLiteral("0"));
    EXPECT_EQ(msks->text(d + 1, 3), QStringLiteral("0"));
    EXPECT_EQ(msks->text(d + 1, 4), QStringLiteral("周五上午 第零节"));
  }
  EXPECT_EQ(f.model().classCount, 0);
  for (int g = 0; g < kGrades; ++g) {
    EXPECT_EQ(f.model().classCounts[g], 0);
    EXPECT_EQ(control<FlexGrid>(f.Picture1, QStringLiteral("MSBJS"))->text(g + 1, 0), QString());
  }
  EXPECT_EQ(control<FlexGrid>(f.Picture7, QStringLiteral("MSKCB"))->rows(), 3);
  EXPECT_EQ(control<QLabel>(f.Picture8, QStringLiteral("Label2"))->text(), QStringLiteral("Ver 1.02"));
  // The time list: the blank entry, then 06:00 through 18:55.
  EXPECT_EQ(control<QComboBox>(f.Picture8, QStringLiteral("Combo9"))->count(), 157);
  EXPECT_EQ(control<QComboBox>(f.Picture8, QStringLiteral("Combo9"))->itemText(0), QStringLiteral("     "));
  EXPECT_EQ(control<QComboBox>(f.Picture8, QStringLiteral("Combo9"))->itemText(1), QStringLiteral("06:00"));
  EXPECT_EQ(control<QComboBox>(f.Picture8, QStringLiteral("Combo9"))->itemText(156), QStringLiteral("18:55"));
  EXPECT_EQ(control<QComboBox>(f.Picture8, QStringLiteral("Combo8"))->count(), 7);
  EXPECT_EQ(control<QComboBox>(f.Picture8, QStringLiteral("Combo8"))->itemText(0), QStringLiteral("30分钟"));
  EXPECT_EQ(control<QComboBox>(f.Picture8, QStringLiteral("Combo8"))->currentText(), QStringLiteral("0分钟"));
  // No page is visible; buttons 0..7 and 9 enabled, 8 disabled.
  for (QWidget* page : {static_cast<QWidget*>(f.Picture1), static_cast<QWidget*>(f.Picture7),
                        static_cast<QWidget*>(f.Picture8)})
    EXPECT_FALSE(page->isVisibleTo(&f));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(f.Command1[i]->isEnabled(), i != 8) << i;
  EXPECT_TRUE(w.dialogs->messages.empty());
}

// A data file that is a pipe or a folder: the window still comes up (a pipe
// would stop it on the first read), says which file, and writes nothing there.
TEST(Form1StartUp, DataFilesThatAreNotFilesAreNamed) {
  Window w;
  ASSERT_EQ(::mkfifo(QFile::encodeName(w.path("kb.dat")).constData(), 0644), 0);
  ASSERT_TRUE(QDir().mkdir(w.path("sjj.dat")));
  w.open();
  QCoreApplication::processEvents();
  ASSERT_EQ(w.dialogs->messages.size(), 1u);
  const QString& text = w.dialogs->messages[0].text;
  EXPECT_TRUE(text.startsWith(QStringLiteral("程序文件夹中的数据文件无法读取（kb.dat、sjj.dat）"))) << text.toStdString();
  EXPECT_TRUE(QFileInfo(w.path("kb.dat")).isFile() == false && QFileInfo(w.path("sjj.dat")).isDir());
}

// mm.dat that is no name file (a pipe, a folder, far larger than a name) is
// named at start-up like the other data files, left as it is at 退出, and
// not named a second time there.
TEST(Form1StartUp, ASchoolNameFileThatIsNoNameFileIsNamedOnceAndLeftAlone) {
  for (const char* kind : {"pipe", "folder", "large"}) {
    Window w;
    const QString mm = w.path("mm.dat");
    const QByteArray large(1 << 20, 'a');
    const std::string k = kind;
    if (k == "pipe") {
      ASSERT_EQ(::mkfifo(QFile::encodeName(mm).constData(), 0644), 0);
    } else if (k == "folder") {
      ASSERT_TRUE(QDir().mkdir(mm));
    } else {
      writeFile(mm, large);
    }
    w.open();
    QCoreApplication::processEvents();
    ASSERT_EQ(w.dialogs->messages.size(), 1u) << kind;
    EXPECT_TRUE(w.dialogs->messages[0].text.contains(QStringLiteral("mm.dat"))) << kind;
    control<QLineEdit>(w.form->Picture8, QStringLiteral("Text3"))->setText(QStringLiteral("实验小学"));
    w.dialogs->answers.push_back(MessageAnswer::No);  // not saved to a document
    w.form->pageButtonClick(7);
    EXPECT_TRUE(w.form->hasEnded()) << kind;
    // The question about the unsaved name, and nothing more about mm.dat.
    EXPECT_EQ(w.dialogs->messages.size(), 2u) << kind << ": " << w.dialogs->messages.back().text.toStdString();
    const QFileInfo after(mm);
    if (k == "pipe") {
      EXPECT_FALSE(after.isFile() || after.isDir());
    } else if (k == "folder") {
      EXPECT_TRUE(after.isDir());
    } else {
      EXPECT_EQ(readFile(mm), large);
    }
  }
}

TEST(Form1StartUp, StoredSettingsAndTheDirtyFlag) {
  struct Case { QByteArray setIni; bool dirtyFromChecks; };
  // Loading the minutes always marks the settings; the check boxes only mark
  // them when the stored value differs from the box's initial state.
  const Case cases[] = {{QByteArray("\x2d\x01\x01\x01", 4), false},
                        {QByteArray("\x2d\x01\x00\x01", 4), true}};
  for (const auto& c : cases) {
    Window w;
    writeFile(w.path("set.ini"), c.setIni);
    w.open();
    auto& f = *w.form;
    EXPECT_EQ(control<QComboBox>(f.Picture8, QStringLiteral("Combo8"))->currentText(), QStringLiteral("45分钟"));
    EXPECT_EQ(control<QCheckBox>(f.Picture8, QStringLiteral("Check2"), 2)->isChecked(), c.setIni[2] != 0);
    EXPECT_TRUE(f.model().exportSettingsDirty);
    // The check boxes alone: clear the flag the minutes set, replay the load.
    test::editSchool(f, [](SchoolModel& m) { m.exportSettingsDirty = false; });
    control<QCheckBox>(f.Picture8, QStringLiteral("Check2"), 1)->setChecked(true);
    control<QCheckBox>(f.Picture8, QStringLiteral("Check2"), 2)->setChecked(true);
    control<QCheckBox>(f.Picture8, QStringLiteral("Check2"), 3)->setChecked(true);
    EXPECT_EQ(f.model().exportSettingsDirty, c.dirtyFromChecks);
  }
}

TEST(Form1Shutdown, ExitWritesSettingsAndNameButTheCloseBoxDoesNot) {
  for (const bool viaExit : {true, false}) {
    Window w;
    writeFile(w.path("set.ini"), QByteArray("\x2d\x01\x01\x01", 4));
    w.open();
    auto& f = *w.form;
    control<QLineEdit>(f.Picture8, QStringLiteral("Text3"))->setText(QStringLiteral("实验小学"));
    control<QComboBox>(f.Picture8, QStringLiteral("Combo8"))->setEditText(QStringLiteral("40分钟"));
    control<QCheckBox>(f.Picture8, QStringLiteral("Check2"), 3)->setChecked(false);
    w.dialogs->answers.push_back(MessageAnswer::No);  // not saved to a document
    if (viaExit) f.pageButtonClick(7);
    else f.close();
    EXPECT_TRUE(f.hasEnded());
    if (viaExit) {
      EXPECT_EQ(readFile(w.path("set.ini")), QByteArray("\x28\x01\x01\x00", 4));
      EXPECT_EQ(readFile(w.path("mm.dat")), QByteArray("\xca\xb5\xd1\xe9\xd0\xa1\xd1\xa7\r\n"));
    } else {
      EXPECT_EQ(readFile(w.path("set.ini")), QByteArray("\x2d\x01\x01\x01", 4));
      EXPECT_FALSE(QFile::exists(w.path("mm.dat")));
    }
  }
}

TEST(Form1Shutdown, ExitClampsMinutesAndKeepsUnchangedFiles) {
  Window w;
  writeFile(w.path("mm.dat"), QByteArray("\xca\xb5\xd1\xe9\r\n"));
  w.open();
  auto& f = *w.form;
  // A loaded name differs from the initial text, so Exit writes it back unchanged.
  EXPECT_TRUE(f.model().schoolNameDirty);
  control<QComboBox>(f.Picture8, QStringLiteral("Combo8"))->setEditText(QStringLiteral("300分钟"));
  w.dialogs->answers.push_back(MessageAnswer::No);
  f.pageButtonClick(7);
  EXPECT_EQ(readFile(w.path("mm.dat")), QByteArray("\xca\xb5\xd1\xe9\r\n"));
  EXPECT_EQ(static_cast<unsigned char>(readFile(w.path("set.ini")).at(0)), 255);
}

TEST(Form1Navigation, GoingFromPageToPageChangesNothing) {
  Window w;
  w.open();
  auto& f = *w.form;
  const SchoolDocument before = f.currentSchool();
  for (const int page : {0, 1, 4, 0, 2, 3, 5, 9, 0}) f.pageButtonClick(page);
  EXPECT_FALSE(f.isSchoolChanged());
  EXPECT_FALSE(f.session().canUndo());
  EXPECT_EQ(schoolDocumentJson(f.currentSchool()), schoolDocumentJson(before));
}

TEST(Form1Navigation, RunButtonChecksThenRunsAndStopGivesButtonsBack) {
  Window w;
  w.open();
  auto& f = *w.form;
  f.pageButtonClick(1);
  f.recording = true;
  f.pageButtonClick(6);
  EXPECT_EQ(f.calls, (QStringList{QStringLiteral("runPreRunChecks"), QStringLiteral("startSchedulerRun")}));
  EXPECT_TRUE(f.Picture7->isVisibleTo(&f));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(f.Command1[i]->isEnabled(), i == 8) << i;

  f.pageButtonClick(8);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(f.Command1[i]->isEnabled(), i != 8) << i;
  EXPECT_FALSE(f.Picture7->isVisibleTo(&f));
  EXPECT_FALSE(f.Timer1->isActive());

  // A check that stops the run leaves the buttons as they were.
  f.checksPass = false;
  f.pageButtonClick(6);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(f.Command1[i]->isEnabled(), i != 8) << i;
}

TEST(Form1Navigation, HintLabel) {
  Window w;
  w.open();
  auto& f = *w.form;
  EXPECT_EQ(f.Label1->text(), QStringLiteral("==="));
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(f.Command1[3], &enter);
  EXPECT_EQ(f.Label1->text(), QStringLiteral("定义排课的规则"));
  QApplication::sendEvent(f.Command1[2], &enter);
  EXPECT_EQ(f.Label1->text(), QString());
  QApplication::sendEvent(f.Command1[7], &enter);
  EXPECT_EQ(f.Label1->text(), QStringLiteral("退出本软件"));
  // Button order down the left edge: 0, 3, 4, 1, 2, 5, 6, 8, 9, then 7.
  const int order[10] = {0, 3, 4, 1, 2, 5, 6, 8, 9, 7};
  for (int k = 1; k < 10; ++k) EXPECT_LT(f.Command1[order[k - 1]]->y(), f.Command1[order[k]]->y());
}

// While it lives, this process cannot write a byte into any file (the
// writes fail with EFBIG instead of ending the process).
class FileSizeLimit {
 public:
  FileSizeLimit() {
    ::getrlimit(RLIMIT_FSIZE, &before_);
    signal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = before_;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &none);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, signal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit before_{};
  void (*signal_)(int) = nullptr;
};

TEST(Form1Shutdown, AnEditThatCannotBeWrittenIsReportedOnce) {
  Window w;
  w.open();
  auto& f = *w.form;
  f.show();
  f.pageButtonClick(3);
  FlexGrid* grid = control<FlexGrid>(f.Picture3, QStringLiteral("MSFKM"));
  const QPoint cell = grid->viewport()->mapFrom(grid, grid->cellRect(2, 2).center());
  {
    // As on a full disk: the files are open, and every write fails.
    const FileSizeLimit full;
    for (int i = 0; i < 2; ++i) {
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
      QTest::qWait(10);
    }
  }
  ASSERT_EQ(w.dialogs->messages.size(), 1u);
  EXPECT_EQ(w.dialogs->messages[0].text,
            QStringLiteral("无法写入kmgh.dat（磁盘已满或文件不可写），刚才的修改没有保存。"));
}
