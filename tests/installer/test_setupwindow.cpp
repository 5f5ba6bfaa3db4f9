// The installer window in its three states, driven by clicks and keys.
#include "artwork.h"
#include "desktopentry.h"
#include "folderlist.h"
#include "form1.h"
#include "installerfixture.h"
#include "termination.h"
#include "windowframe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <QElapsedTimer>

#include <csignal>
#include <set>

namespace kelvora::setup {
namespace {

using namespace Qt::StringLiterals;

// Drives a real Form1 over a small package, with scripted dialogs in place of message boxes.
// Command1 carries the window through its states: one click installs or upgrades and returns when
// that is over, the next one finishes. The tests can therefore check texts, files and recorded
// messages right after a click. What has to happen during a copy is queued beforehand with a zero
// timer or hooked to the progress bar.
class Form1Test : public InstallerFixture {
 protected:
  void SetUp() override {
    InstallerFixture::SetUp();
    writeData(u"Kelvora"_s, "program");
    writeData(u"ct/ks.dat"_s, "school");
    // The manifest names ks.dat without a folder, while the package keeps it under ct. After an
    // install the file lies directly in the chosen folder.
    writeData(u"C.txt"_s, "ks.dat\n");
  }

  // Every call makes a new Installer from the package and the settings as they are at that moment,
  // so tests prepare both before opening the window. The window works on the installer by
  // reference, which is why the fixture owns it.
  std::unique_ptr<Form1> openWindow() {
    installer = openInstaller();
    return std::make_unique<Form1>(*installer, dialogs);
  }

  void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  std::unique_ptr<Installer> installer;
  // Keeps the text of each dialog in messages and its buttons in kinds, and replies from answers,
  // so that a click does not wait for a user.
  ScriptedSetupDialogs dialogs;
};

TEST_F(Form1Test, FreshStateOffersInstallIntoThePerUserFolder) {
  auto form = openWindow();
  EXPECT_EQ(form->windowTitle(), u"安装Kelvora 版本:1.02"_s);
  EXPECT_EQ(form->Label1->text(), u"欢迎使用KelvoraVer:1.02安装向导"_s);
  EXPECT_EQ(form->Label3->text(), u"如果您不是电脑专业用户，请按我们给的设置安装。 直接点击[安装]按纽。"_s);
  EXPECT_EQ(form->Label2->text(), u"安装位置"_s);
  EXPECT_EQ(form->Check1[0]->text(), u"运行Kelvora"_s);
  EXPECT_EQ(form->Check1[1]->text(), u"创建桌面快捷方式"_s);
  EXPECT_EQ(form->Check1[2]->text(), u"创建开始菜单"_s);
  for (QCheckBox* box : form->Check1) EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(form->Command1->text(), u"安装"_s);
  EXPECT_EQ(form->Command2->text(), u"取消"_s);
  // This window is not shown, and isVisible() would be false for any of its children. isHidden()
  // tells whether the widget itself was hidden.
  EXPECT_TRUE(form->Command3->isHidden());
  EXPECT_TRUE(form->Label4->isHidden());
  EXPECT_TRUE(form->Label5->text().isEmpty());
  EXPECT_EQ(form->Text1->text(), defaultFolder());
  EXPECT_TRUE(form->Text1->isEnabled());
  EXPECT_EQ(form->Drive1->itemData(0).toString(), home);
  EXPECT_EQ(form->Dir1->path(), home + u"/.local/opt"_s);
  EXPECT_EQ(form->List1->count(), 4);  // appname.txt, Kelvora, C.txt, ct/ks.dat
  EXPECT_EQ(form->size(), QSize(458, 333));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
  EXPECT_FALSE(form->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

  // Leaving before an install must not create the folder that the box merely proposes.
  click(form->Command2);
  EXPECT_TRUE(form->ended());
  EXPECT_FALSE(QFileInfo::exists(defaultFolder()));
}

TEST_F(Form1Test, InstallThenFinishWithNothingCheckedOnlyEnds) {
  auto form = openWindow();
  form->show();
  click(form->Command1);
  EXPECT_EQ(dialogs.messages, QStringList{u"安装完成\n安装位置："_s + defaultFolder()});
  EXPECT_TRUE(form->Picture1->isHidden());
  EXPECT_TRUE(form->Label4->isVisible());
  EXPECT_EQ(form->Label4->text(), u"请点击完成以结束安装"_s);
  EXPECT_EQ(form->Command1->text(), u"完成"_s);
  EXPECT_FALSE(form->Command2->isEnabled());
  EXPECT_FALSE(form->ended());

  // The boxes are changed after the copy and still take effect: starting the program and making
  // the desktop entry belong to the finishing click, not to the installing one.
  for (QCheckBox* box : form->Check1) box->setChecked(false);
  click(form->Command1);
  EXPECT_TRUE(form->ended());
  EXPECT_TRUE(started.empty());
  EXPECT_FALSE(QFileInfo::exists(desktopFolder() + u"/Kelvora.desktop"_s));
  // Only the entry that opens school files, kept out of the menu.
  EXPECT_EQ(read(menuFolder() + u"/Kelvora.desktop"_s),
            desktopEntryText(u"Kelvora"_s, defaultFolder() + u"/Kelvora"_s, false).toUtf8());
  EXPECT_EQ(read(defaultFolder() + u"/ks.dat"_s), "school");
}

TEST_F(Form1Test, RestartAfterInstallIsTheUpgradeStateAndUninstallEnds) {
  {
    // The first click installs, the second finishes with the boxes still checked, which starts the
    // program once.
    auto first = openWindow();
    click(first->Command1);
    click(first->Command1);
    EXPECT_EQ(started.size(), 1u);
  }
  // Drops the message of the first install, so that the comparison below sees just those of the
  // uninstall.
  dialogs.messages.clear();
  auto form = openWindow();
  EXPECT_EQ(form->Command1->text(), u"升级"_s);
  EXPECT_EQ(form->Label5->text(), u"当前版本:1.02"_s);
  EXPECT_EQ(form->Text1->text(), defaultFolder());
  // An upgrade goes into the recorded folder, so the three ways of choosing another one are
  // locked.
  EXPECT_FALSE(form->Text1->isEnabled());
  EXPECT_FALSE(form->Drive1->isEnabled());
  EXPECT_FALSE(form->Dir1->isEnabled());
  EXPECT_FALSE(form->Command3->isHidden());
  EXPECT_EQ(form->Command3->text(), u"卸载"_s);

  // No answer is scripted, and the question then counts as agreed to.
  click(form->Command3);
  EXPECT_EQ(dialogs.messages, (QStringList{u"确定要删除吗？"_s, u"完成"_s}));
  EXPECT_TRUE(form->ended());
  EXPECT_FALSE(QFileInfo::exists(defaultFolder() + u"/Kelvora"_s));
  EXPECT_FALSE(openWindow()->Command3->isVisible());
}

TEST_F(Form1Test, TypedSeparatorsAreNormalisedWhereTheCaretIs) {
  auto form = openWindow();
  form->show();
  form->Text1->clear();
  // The keys arrive one by one, so the text is rewritten while it is being typed. Twelve keys
  // leave eleven characters, because the second "/" of the pair merges with the first.
  QTest::keyClicks(form->Text1, u"/opt\\apps//X"_s);
  EXPECT_EQ(form->Text1->text(), u"/opt/apps/X"_s);
  EXPECT_EQ(form->Text1->cursorPosition(), 11);

  form->Text1->setCursorPosition(5);  // after "/opt/"
  // Four keys take the caret from 5 to 9; the backslash turns into "/" and has no neighbour to
  // merge with.
  QTest::keyClicks(form->Text1, u"new\\"_s);
  EXPECT_EQ(form->Text1->text(), u"/opt/new/apps/X"_s);
  EXPECT_EQ(form->Text1->cursorPosition(), 9);

  // A separator typed beside another one merges with it; the caret moves on.
  form->Text1->setCursorPosition(4);
  // The caret stands before the "/" at 4. The typed separator makes a pair at 4 and 5, one of
  // which goes, and position 5 is then just behind the one that is left.
  QTest::keyClicks(form->Text1, u"\\"_s);
  EXPECT_EQ(form->Text1->text(), u"/opt/new/apps/X"_s);
  EXPECT_EQ(form->Text1->cursorPosition(), 5);

  // Text set by the program is rewritten too.
  form->Text1->setText(u"/a//b/c"_s);
  EXPECT_EQ(form->Text1->text(), u"/a/b/c"_s);
}

TEST_F(Form1Test, ChoosingAFolderNamesTheProductBelowIt) {
  QDir().mkpath(home + u"/Apps"_s);
  auto form = openWindow();
  // The root already ends in a separator, so the product name must follow without a second one.
  form->Dir1->setRoot(u"/"_s);
  EXPECT_EQ(form->Text1->text(), u"/Kelvora"_s);

  // A combo box reports no change when it is given the index it already has. Going through -1
  // makes choosing row 0 a change.
  form->Drive1->setCurrentIndex(-1);
  form->Drive1->setCurrentIndex(0);
  EXPECT_EQ(form->Text1->text(), home + u"/Kelvora"_s);
  // Rows are indented by depth, so the name is matched at the end of the text.
  const auto apps = form->Dir1->findItems(u"Apps"_s, Qt::MatchEndsWith);
  ASSERT_EQ(apps.size(), 1);
  // Whether one click or two activate a row depends on the desktop style, so the signal is emitted
  // directly.
  emit form->Dir1->itemActivated(apps.front());
  EXPECT_EQ(form->Text1->text(), home + u"/Apps/Kelvora"_s);
  // The chain from the drive's root down to the chosen folder stays listed.
  EXPECT_EQ(form->Dir1->item(0)->text(), home);
  EXPECT_EQ(form->Dir1->currentItem()->text().trimmed(), u"Apps"_s);
}

TEST_F(Form1Test, TheEndMessageNamesWhatWasLeftAlone) {
  // The item climbs out of the install folder through "..". It is skipped and named, and the
  // install still reaches its finished state.
  writeData(u"K.txt"_s, "../Other/old.txt\n");
  auto form = openWindow();
  form->show();
  click(form->Command1);
  EXPECT_EQ(dialogs.messages,
            QStringList{u"安装完成\n安装位置："_s + defaultFolder() +
                        u"\n\n以下项目指向安装文件夹以外，已跳过：\n../Other/old.txt"_s});
  EXPECT_EQ(form->Command1->text(), u"完成"_s);
}

TEST_F(Form1Test, TheFolderBoxShowsTheFolderUsedBeforeCopying) {
  // A drive letter has no meaning here. Once its separators are turned, "D:/Apps/X" has no leading
  // "/", so it counts as relative and goes below home.
  const std::pair<QString, QString> cases[] = {
      {u"D:\\Apps\\X"_s, home + u"/D:/Apps/X"_s},
      {u"apps"_s, home + u"/apps"_s},
  };
  for (const auto& [typed, folder] : cases) {
    SCOPED_TRACE(typed.toStdString());
    // Without this the second round would find the first one's installation recorded and open in
    // the upgrade state with the folder box locked.
    QFile::remove(settingsFile());
    dialogs.messages.clear();
    auto form = openWindow();
    form->show();
    form->Text1->setText(typed);
    QString shownWhileCopying;
    bool barShown = false;
    // The timer can fire only when events are processed, which happens inside the click below
    // while the install is running. The locals it writes to outlive that click.
    QTimer::singleShot(0, form.get(), [&] {
      shownWhileCopying = form->Text1->text();
      barShown = form->ProgressBar1->isVisible() && form->ProgressBar1->value() >= 1;
    });
    click(form->Command1);
    EXPECT_EQ(shownWhileCopying, folder);
    EXPECT_TRUE(barShown);
    EXPECT_TRUE(form->ProgressBar1->isHidden());
    EXPECT_EQ(dialogs.messages, QStringList{u"安装完成\n安装位置："_s + folder});
    EXPECT_EQ(read(folder + u"/Kelvora"_s), "program");
  }
}

TEST_F(Form1Test, CancelDuringTheCopyTakesItBackAndSaysSo) {
  auto form = openWindow();
  form->show();
  // This click arrives while the click on Command1 is still being handled, so the install has to
  // notice the request itself and unwind.
  QTimer::singleShot(0, form.get(), [&] { click(form->Command2); });
  click(form->Command1);
  EXPECT_EQ(dialogs.messages, QStringList{u"安装已取消：本次复制的文件已删除。"_s});
  EXPECT_TRUE(form->ended());
  // Looking at .local rather than the product folder shows that the parent folders made on the way
  // are removed as well.
  EXPECT_FALSE(QFileInfo::exists(home + u"/.local"_s));
  EXPECT_FALSE(QFileInfo::exists(settingsFile()));
}

TEST_F(Form1Test, UnsavedSettingsAreNoInstall) {
  // A plain file stands where the settings need a folder, so the folder cannot be made. Unlike
  // missing permissions, this also holds for root.
  write(tmpPath() + u"/blocked"_s, "x");
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmpPath() + u"/blocked/config"_s));
  auto form = openWindow();
  form->show();
  click(form->Command1);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].startsWith(u"安装信息无法保存"_s));
  // The window is back in its first state, so the user can try again or cancel. Nothing was
  // started and no entries were written.
  EXPECT_EQ(form->Command1->text(), u"安装"_s);
  EXPECT_TRUE(form->Picture1->isVisible());
  EXPECT_TRUE(form->Command2->isEnabled());
  EXPECT_FALSE(form->ended());
  EXPECT_TRUE(started.empty());
  EXPECT_FALSE(QFileInfo::exists(desktopFolder() + u"/Kelvora.desktop"_s));
  EXPECT_FALSE(QFileInfo::exists(menuFolder() + u"/Kelvora.desktop"_s));
}

TEST_F(Form1Test, AfterAnUpgradeTheNewVersionIsShown) {
  {
    auto first = openWindow();
    click(first->Command1);
  }
  // The package is now newer than the installation. The label shows the installed 1.02 until the
  // upgrade is done, although the package already says 103.
  writeData(u"appname.txt"_s, "Kelvora\n103\n");
  auto form = openWindow();
  EXPECT_EQ(form->Label5->text(), u"当前版本:1.02"_s);
  click(form->Command1);
  EXPECT_EQ(form->Command1->text(), u"完成"_s);
  EXPECT_EQ(form->Label5->text(), u"当前版本:1.03"_s);
}

TEST_F(Form1Test, ARefusedRecordedFolderCanBeChangedAndUsed) {
  {
    // The block ends the life of the QSettings object, which writes its values to the file before
    // the installer reads them.
    QSettings stored(settingsFile(), QSettings::IniFormat);
    stored.setValue(u"set/ver"_s, u"102"_s);
    stored.setValue(u"set/path"_s, home);
  }
  auto form = openWindow();
  EXPECT_EQ(form->Command1->text(), u"升级"_s);
  EXPECT_EQ(form->Text1->text(), home);
  // The recorded folder is home itself, which the installer refuses. Locking the box as in an
  // ordinary upgrade would leave the user no way on.
  EXPECT_TRUE(form->Text1->isEnabled());
  EXPECT_TRUE(form->Drive1->isEnabled());
  EXPECT_TRUE(form->Dir1->isEnabled());
  click(form->Command1);
  EXPECT_EQ(dialogs.messages.last(), u"安装位置不能是用户主目录："_s + home);
  form->Text1->setText(u"apps/Kelvora"_s);
  click(form->Command1);
  EXPECT_EQ(form->Command1->text(), u"完成"_s);
  EXPECT_EQ(read(home + u"/apps/Kelvora/Kelvora"_s), "program");
}

// The recorded installation lies in a folder no uninstall may empty, and
// holds the product: installing elsewhere says its files stay there.
TEST_F(Form1Test, AnInstallationThatCannotBeUninstalledIsLeftWhenTheUserAgrees) {
  {
    QSettings stored(settingsFile(), QSettings::IniFormat);
    stored.setValue(u"set/ver"_s, u"101"_s);
    stored.setValue(u"set/path"_s, home);
  }
  // The question depends on this file: the folder that cannot be emptied must really hold the
  // product.
  write(home + u"/Kelvora"_s, "an old program in the home folder");
  auto form = openWindow();
  form->Text1->setText(u"apps/Kelvora"_s);
  dialogs.answers = {Answer::No};
  click(form->Command1);
  // The question names both folders in full, so the relative text in the box appears as the folder
  // below home that would be used.
  const QString question = u"为保护您的文件，卸载不会清空"_s + home + u"：这是用户主目录。\n原来安装在“"_s + home +
                           u"”的Kelvora文件将保留在那里，不再由安装程序管理。\n仍要安装到“"_s + home +
                           u"/apps/Kelvora”吗？"_s;
  EXPECT_EQ(dialogs.messages, QStringList{question});
  // The question comes before anything is created, so a refusal leaves no trace and the same
  // button can be clicked again.
  EXPECT_FALSE(QFileInfo::exists(home + u"/apps"_s));
  dialogs.answers = {Answer::Yes};
  click(form->Command1);
  EXPECT_EQ(form->Command1->text(), u"完成"_s);
  EXPECT_EQ(read(home + u"/apps/Kelvora/Kelvora"_s), "program");
  EXPECT_EQ(read(home + u"/Kelvora"_s), "an old program in the home folder");
}

TEST_F(Form1Test, HiddenFoldersAppearOnTheWayToTheDefaultAndInsideHiddenOnes) {
  // At the top, .local is listed because the default folder lies below it, while .cache is not.
  // Inside .local, which is hidden itself, .state is listed too.
  for (const char* folder : {"/.local/opt", "/.local/.state", "/.cache", "/Docs"}) {
    QDir().mkpath(home + QString::fromLatin1(folder));
  }
  auto form = openWindow();
  const auto listed = [&] {
    QStringList names;
    for (int row = 0; row < form->Dir1->count(); ++row) {
      names << form->Dir1->item(row)->text().trimmed();
    }
    return names;
  };
  // ASSERT needs a function that returns void and leaves only that function, so a missing row ends
  // this lambda but not the test.
  const auto open = [&](const QString& name) {
    const auto items = form->Dir1->findItems(name, Qt::MatchEndsWith);
    ASSERT_FALSE(items.isEmpty()) << name.toStdString();
    emit form->Dir1->itemActivated(items.front());
  };
  EXPECT_EQ(form->Dir1->path(), home + u"/.local/opt"_s);
  // The first row is the drive's root. Activating it closes the chain below, and the list shows
  // home with its direct children.
  open(home);  // back to the top
  EXPECT_EQ(listed(), (QStringList{home, u".local"_s, u"Docs"_s}));
  open(u".local"_s);
  EXPECT_EQ(listed(), (QStringList{home, u".local"_s, u".state"_s, u"opt"_s}));
  open(u"opt"_s);
  EXPECT_EQ(form->Text1->text(), defaultFolder());
}

// A folder reached through a link is shown as the folder it leads to before
// anything is asked or copied, and the user's file there is asked about.
TEST_F(Form1Test, ALinkedFolderIsShownAsItsRealFolderAndAskedAbout) {
  // The real folder lies outside home, so the box cannot show it by merely expanding "~"; the link
  // has to be followed.
  const QString real = tmpPath() + u"/school-files"_s;
  write(real + u"/Kelvora"_s, "the user's own program");
  ASSERT_TRUE(QFile::link(real, home + u"/Kelvora-link"_s));
  auto form = openWindow();
  form->show();
  form->Text1->setText(u"~/Kelvora-link"_s);
  QString shownWhenAsked;
  // Keeping the user's file is no failure: the rest is installed and the window reaches its
  // finished state.
  dialogs.answers = {Answer::Keep};
  QTimer::singleShot(0, form.get(), [&] { shownWhenAsked = form->Text1->text(); });
  click(form->Command1);
  EXPECT_EQ(form->Text1->text(), real);
  ASSERT_FALSE(dialogs.messages.isEmpty());
  EXPECT_TRUE(dialogs.messages[0].startsWith(u"“"_s + real + u"”中已有1个文件与要安装的文件同名：\nKelvora"_s))
      << dialogs.messages[0].toStdString();
  EXPECT_EQ(dialogs.kinds[0], Buttons::ReplaceKeepCancel);
  EXPECT_EQ(read(real + u"/Kelvora"_s), "the user's own program");
  EXPECT_EQ(form->Command1->text(), u"完成"_s);
}

// 取消 during a large file stops the copy within a moment, the bar having
// moved during the file.
TEST_F(Form1Test, CancelDuringALargeFileTakesEffectAtOnce) {
  {
    // The file is 64 blocks of 1 MiB, enough for the copy to be caught in the middle. Leaving the
    // block closes it, so the data is complete on disk before the install reads it.
    QFile big(source + u"/data/big.bin"_s);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    const QByteArray block(1 << 20, 'k');
    for (int i = 0; i < 64; ++i) ASSERT_EQ(big.write(block), block.size());
  }
  auto form = openWindow();
  form->show();
  std::vector<int> values;
  QElapsedTimer sinceCancel;
  QObject::connect(form->ProgressBar1, &QProgressBar::valueChanged, form.get(), [&](int value) {
    values.push_back(value);
    // The timer is invalid until it is started, so the cancelling click is sent once, however
    // often the bar moves afterwards.
    if (!sinceCancel.isValid() && value > 200) {
      sinceCancel.start();
      click(form->Command2);
    }
  });
  click(form->Command1);
  ASSERT_TRUE(sinceCancel.isValid()) << "the bar did not move during the large file";
  // The time runs until the click on Command1 has returned, so it covers removing the copied files
  // as well as stopping.
  EXPECT_LT(sinceCancel.elapsed(), 1000);
  // The set drops repeated values: the bar must have stood at five different places, not merely
  // have signalled five times.
  EXPECT_GE(std::set<int>(values.begin(), values.end()).size(), 5u);
  EXPECT_EQ(dialogs.messages, QStringList{u"安装已取消：本次复制的文件已删除。"_s});
  EXPECT_TRUE(form->ended());
  EXPECT_FALSE(QFileInfo::exists(home + u"/.local"_s));
}

// SIGTERM during the copy: taken back as 取消, then the window ends
// without a word.
TEST_F(Form1Test, ASignalDuringTheCopyTakesItBackAndEnds) {
  // This has to come before the raise below, since the default action of SIGTERM would end the
  // test program.
  watchTerminationSignals();
  auto form = openWindow();
  form->show();
  QTimer::singleShot(0, form.get(), [] { ::raise(SIGTERM); });
  click(form->Command1);
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'|').toStdString();
  EXPECT_TRUE(form->ended());
  EXPECT_FALSE(QFileInfo::exists(home + u"/.local"_s));
  EXPECT_FALSE(QFileInfo::exists(settingsFile()));
  // The request outlives the window that acted on it. Left standing, it would end the next window
  // as well.
  clearTerminationRequest();

  // Outside an install the window simply ends.
  auto idle = openWindow();
  idle->show();
  ::raise(SIGHUP);
  // Here no install is running that could notice the signal, so the event loop has to turn before
  // the window ends. The check is repeated for up to five seconds.
  QTRY_VERIFY_WITH_TIMEOUT(idle->ended(), 5000);
  clearTerminationRequest();
}

// Without a window manager name to go by, the window still asks for a close button and for neither
// minimising nor maximising.
TEST_F(Form1Test, OffX11NoWindowManagerIsAskedAbout) {
  EXPECT_TRUE(windowManagerName().isEmpty());
  auto form = openWindow();
  EXPECT_FALSE(form->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(form->windowFlags() & Qt::WindowCloseButtonHint);
}

}  // namespace
}  // namespace kelvora::setup
