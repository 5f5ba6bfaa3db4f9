#include "form1.h"

#include "appinfo.h"
#include "artwork.h"
#include "drives.h"
#include "folderlist.h"
#include "foldertext.h"
#include "installer.h"
#include "setupdialogs.h"
#include "termination.h"
#include "windowframe.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

#include <unistd.h>

namespace kelvora::setup {

namespace {

constexpr int kWidth = 458;
constexpr int kHeight = 333;
constexpr int kProgressSteps = 1000;

const QString kDone = QStringLiteral("完成");

}  // namespace

Form1::Form1(Installer& installer, SetupDialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      installer_(installer),
      dialogs_(dialogs) {
  buildControls();
  setFixedSize(kWidth, kHeight);
  keepOnlyTheCloseButton(*this);
  if (const QScreen* screen = this->screen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  Form_Load();
}

void Form1::buildControls() {
  Picture1 = new Artwork(this);
  Picture1->setGeometry(0, 0, kWidth, 262);

  Label1 = new QLabel(Picture1);
  QFont title(QStringLiteral("宋体"));
  title.setPointSizeF(15.75);
  title.setBold(true);
  Label1->setFont(title);
  Label1->setGeometry(16, 10, 426, 32);

  Label3 = new QLabel(
      QStringLiteral("如果您不是电脑专业用户，请按我们给的设置安装。 直接点击[安装]按纽。"),
      Picture1);
  Label3->setStyleSheet(QStringLiteral("color: red;"));
  Label3->setWordWrap(true);
  Label3->setGeometry(16, 46, 426, 36);

  Label2 = new QLabel(QStringLiteral("安装位置"), Picture1);
  Label2->setGeometry(16, 86, 120, 20);

  // The parent of the default folder until the load puts the default in.
  Text1 = new QLineEdit(QDir::homePath() + QStringLiteral("/.local/opt"), Picture1);
  Text1->setGeometry(16, 108, 426, 24);

  Drive1 = new QComboBox(Picture1);
  Drive1->setGeometry(16, 138, 250, 24);

  Dir1 = new FolderList(Picture1);
  Dir1->setGeometry(16, 166, 250, 86);

  const QStringList captions{QString(), QStringLiteral("创建桌面快捷方式"),
                             QStringLiteral("创建开始菜单")};
  for (int i = 0; i < 3; ++i) {
    Check1[i] = new QCheckBox(captions[i], Picture1);
    Check1[i]->setChecked(true);
    Check1[i]->setGeometry(282, 142 + 28 * i, 160, 24);
  }

  Label4 = new QLabel(QStringLiteral("请点击完成以结束安装"), this);
  Label4->setAlignment(Qt::AlignCenter);
  Label4->setGeometry(0, 116, kWidth, 30);
  Label4->hide();

  Label5 = new QLabel(this);
  Label5->setGeometry(16, 272, 180, 20);
  Label6 = new QLabel(this);
  Label6->setGeometry(16, 296, 180, 20);

  Command3 = new QPushButton(QStringLiteral("卸载"), this);
  Command3->setGeometry(206, 288, 76, 28);
  Command3->hide();
  Command1 = new QPushButton(QStringLiteral("安装"), this);
  Command1->setGeometry(288, 288, 76, 28);
  Command1->setDefault(true);
  Command2 = new QPushButton(QStringLiteral("取消"), this);
  Command2->setGeometry(370, 288, 76, 28);

  List1 = new QListWidget(this);
  List1->hide();

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setGeometry(16, 296, 180, 18);
  ProgressBar1->setFormat(QStringLiteral("%v/%m"));
  ProgressBar1->hide();

  connect(Drive1, &QComboBox::currentIndexChanged, this, &Form1::Drive1_Change);
  connect(Dir1, &FolderList::pathChanged, this, &Form1::Dir1_Change);
  connect(Text1, &QLineEdit::textChanged, this, &Form1::Text1_Change);
  connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
  connect(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);

  if (const int fd = terminationNotifier(); fd >= 0) {
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
      char bytes[16];
      while (::read(terminationNotifier(), bytes, sizeof bytes) > 0) {
      }
      onTerminationSignal();
    });
  }
  if (terminationRequested()) QTimer::singleShot(0, this, [this] { onTerminationSignal(); });
}

void Form1::Form_Load() {
  const AppInfo& app = installer_.app();
  const QString version = versionDisplay(app.version);
  setWindowTitle(QStringLiteral("安装") + app.name + QStringLiteral(" 版本:") + version);
  Label1->setText(QStringLiteral("欢迎使用") + app.name + QStringLiteral("Ver:") + version +
                  QStringLiteral("安装向导"));
  Check1[0]->setText(QStringLiteral("运行") + app.name);

  List1->addItems(installer_.workList());

  // The home folder plays the system drive; there is no second drive to
  // prefer, so the default folder is always the per-user one.
  {
    const QSignalBlocker quiet(Drive1);
    for (const Drive& drive : listDrives()) Drive1->addItem(drive.label, drive.root);
    Drive1->setCurrentIndex(0);
  }
  Drive1_Change(0);
  Text1->setText(installer_.defaultFolder());
  // The default folder lies under hidden folders; the list keeps the way
  // there open and starts beside it.
  Dir1->setLandmark(installer_.defaultFolder());
  showInFolderList(installer_.defaultFolder());

  if (!installer_.installationPresent()) return;
  Label5->setText(QStringLiteral("当前版本:") + versionDisplay(installer_.installedVersion()));
  Command1->setText(QStringLiteral("升级"));
  const QString recorded = installer_.installedPath();
  Text1->setText(recorded);
  if (!recorded.isEmpty()) showInFolderList(installer_.realInstallFolder(recorded));
  // A recorded folder that may not be installed into is no place to stay:
  // the user chooses another one.
  if (!recorded.isEmpty() && !installer_.installRefusal(installer_.realInstallFolder(recorded))) {
    Text1->setEnabled(false);
    Drive1->setEnabled(false);
    Dir1->setEnabled(false);
  }
  Command3->show();
}

void Form1::showInFolderList(const QString& folder) {
  const QString parent = QFileInfo(folder).path();
  const QString root = Dir1->root();
  if (parent != root && !parent.startsWith(root.endsWith(u'/') ? root : root + u'/')) return;
  const QSignalBlocker quiet(Dir1);
  Dir1->setPath(parent);
}

void Form1::Drive1_Change(int index) {
  if (index < 0) return;
  Dir1->setRoot(Drive1->itemData(index).toString());
}

void Form1::Dir1_Change(const QString& path) {
  Text1->setText(path + u'/' + installer_.app().name);
}

void Form1::Text1_Change() {
  if (normalizing_) return;
  FolderText box{Text1->text(), Text1->cursorPosition(), Text1->cursorPosition(), 0};
  if (Text1->hasSelectedText()) {
    box.selectionStart = Text1->selectionStart();
    box.selectionLength = int(Text1->selectedText().size());
  }
  const FolderText out = normalizeFolderText(box);
  if (out.text == box.text) return;
  normalizing_ = true;
  Text1->setText(out.text);
  if (out.selectionLength > 0) {
    // Keep the caret at the end of the selection it was at.
    if (box.cursor == box.selectionStart) {
      Text1->setSelection(out.selectionStart + out.selectionLength, -out.selectionLength);
    } else {
      Text1->setSelection(out.selectionStart, out.selectionLength);
    }
  } else {
    Text1->setCursorPosition(out.cursor);
  }
  normalizing_ = false;
}

void Form1::Command1_Click() {
  if (Command1->text() == kDone) {
    installer_.finish(Text1->text(), Check1[0]->isChecked(), Check1[1]->isChecked(),
                      Check1[2]->isChecked());
    end();
    return;
  }
  // The folder as it will be used, its real path when links lead there,
  // shown before anything is asked or copied.
  const QString folder = installer_.realInstallFolder(Text1->text());
  if (!folder.isEmpty()) Text1->setText(folder);

  installing_ = true;
  stopRequested_ = false;
  Command1->setEnabled(false);
  Command3->setEnabled(false);
  QElapsedTimer sinceEvents;
  sinceEvents.start();
  const Installer::Outcome outcome =
      installer_.install(Text1->text(), dialogs_, [this, &sinceEvents](const InstallProgress& now) {
        showProgress(now);
        // Often enough for the bar to move and 取消 to be seen at once,
        // seldom enough not to slow a large copy.
        if (now.bytesDone == 0 || sinceEvents.elapsed() >= 30 || now.filesDone == now.files) {
          QCoreApplication::processEvents();
          sinceEvents.restart();
        }
        return !stopRequested_;
      });
  installing_ = false;
  ProgressBar1->hide();
  Command1->setEnabled(true);
  Command3->setEnabled(true);
  if (terminating_) {
    end();
    return;
  }
  switch (outcome) {
    case Installer::Outcome::Installed:
      Picture1->hide();
      Label4->show();
      Command3->hide();
      if (!Label5->text().isEmpty()) {
        Label5->setText(QStringLiteral("当前版本:") + versionDisplay(installer_.installedVersion()));
      }
      dialogs_.message(QStringLiteral("安装完成\n安装位置：") + installer_.installedPath() +
                       installer_.refusedText());
      Command1->setText(kDone);
      Command2->setEnabled(false);
      break;
    case Installer::Outcome::Stopped:
    case Installer::Outcome::End:
      end();
      break;
    case Installer::Outcome::Stay:
      break;
  }
}

void Form1::Command2_Click() {
  // Mid-install the copy loop notices and stops between two files.
  if (installing_) {
    stopRequested_ = true;
    return;
  }
  end();
}

void Form1::Command3_Click() {
  busy_ = true;
  const Installer::Outcome outcome = installer_.uninstall(Text1->text(), dialogs_);
  busy_ = false;
  if (outcome == Installer::Outcome::End || terminating_) end();
}

void Form1::showProgress(const InstallProgress& now) {
  // Each file counts as a little work of its own besides its bytes, so the
  // bar moves over many small files as over one large one.
  constexpr qint64 kPerFile = 64 * 1024;
  const qint64 all = now.bytes + kPerFile * now.files;
  const qint64 done = now.bytesDone + kPerFile * now.filesDone;
  ProgressBar1->setRange(0, kProgressSteps);
  ProgressBar1->setValue(all > 0 ? int(std::min<qint64>(kProgressSteps, done * kProgressSteps / all)) : 0);
  ProgressBar1->setFormat(QStringLiteral("%1/%2").arg(now.filesDone).arg(now.files));
  ProgressBar1->show();
}

void Form1::onTerminationSignal() {
  // setup is told to end: an install under way is taken back as 取消 does,
  // an open question is closed unanswered, and then the window ends.
  terminating_ = true;
  stopRequested_ = true;
  while (QWidget* modal = QApplication::activeModalWidget()) {
    if (modal == this || !modal->close()) break;
  }
  if (!installing_ && !busy_) end();
}

void Form1::closeEvent(QCloseEvent* event) {
  if (installing_) {
    stopRequested_ = true;
    event->ignore();
    return;
  }
  ended_ = true;
  event->accept();
}

void Form1::end() {
  ended_ = true;
  close();
}

}  // namespace kelvora::setup
