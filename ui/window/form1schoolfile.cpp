// The main window's school file: opening and saving school documents, the
// recent schools, the title's "*" and the recovery document.
#include "form1.h"

#include "dialogs.h"
#include "exportpage.h"
#include "newschoolwizard.h"
#include "schooldocument.h"
#include "schoolsaving.h"
#include "schoolsession.h"

#include <QFileInfo>
#include <QMenu>
#include <QTimer>

namespace kelvora {

// Rebuilds the whole menu from the stored list, so it has to run again after each change to that
// list, as markSaved() does after adding a path.
void Form1::fillRecentMenu() {
  recentMenu_->clear();
  const QStringList entries = RecentSchools(userFolder()).entries();
  for (int i = 0; i < entries.size(); ++i) {
    const QString& path = entries[i];
    // "&1 示范学校.kelvora", the folder in the tip.
    QAction* action = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()),
                                             this, [this, path] { openRecent(path); });
    action->setToolTip(path);
    action->setStatusTip(path);
    action->setData(path);
  }
  // With nothing stored, a disabled placeholder keeps the menu from opening empty.
  if (entries.isEmpty()) recentMenu_->addAction(QStringLiteral("（无）"))->setEnabled(false);
}

// Looks for the file before asking mayEnd(), so choosing an entry whose file is gone leaves the
// open school alone.
void Form1::openRecent(const QString& path) {
  if (isSchedulerRunning()) return;
  if (!QFileInfo::exists(path)) {
    RecentSchools(userFolder()).remove(path);
    fillRecentMenu();
    dialogs().message(QStringLiteral("找不到学校文件“%1”（已被移动或删除），已从最近的学校中去掉。").arg(path));
    return;
  }
  if (mayEnd()) openSchoolFile(path);
}

// Returns false when a run is going, the chooser is cancelled or the write fails; true means the
// file is written and markSaved() has run.
bool Form1::saveSchool() {
  if (isSchedulerRunning()) return false;
  const QString suggested =
      documentPath_.isEmpty() ? session_->school().schoolName + kSchoolDocumentExtension : documentPath_;
  // The chooser asks before it replaces a file that is already there.
  const std::optional<QString> chosen =
      dialogs().saveFile(QStringLiteral("保存学校"), QStringLiteral("Kelvora 学校 (*.kelvora)"), suggested, true);
  if (!chosen) return false;
  QString path = *chosen;
  if (!path.endsWith(kSchoolDocumentExtension, Qt::CaseInsensitive)) path += kSchoolDocumentExtension;
  return saveSchoolTo(path);
}

// An empty error string means success. markSaved() runs only then, so a failed save leaves the
// title's "*" and the recovery document as they were.
bool Form1::saveSchoolTo(const QString& path) {
  const QString error = saveSchoolDocument(currentSchool(), path);
  if (!error.isEmpty()) {
    dialogs().message(error);
    return false;
  }
  markSaved(path);
  return true;
}

void Form1::openSchool() {
  if (isSchedulerRunning() || !mayEnd()) return;
  const std::optional<QString> path =
      dialogs().openFile(QStringLiteral("打开学校"), QStringLiteral("Kelvora 学校 (*.kelvora)"));
  if (path) openSchoolFile(*path);
}

// Loads into a separate result first, so a file that cannot be read leaves the open school, its
// path and its recovery document untouched.
void Form1::openSchoolFile(const QString& path) {
  if (isSchedulerRunning()) return;
  const SchoolDocumentResult loaded = loadSchoolDocument(path);
  if (!loaded.document) {
    dialogs().message(loaded.error);
    return;
  }
  const QString error = showSchool(*loaded.document);
  // The school now matches its file, so opening ends in the same bookkeeping as saving, even when
  // showSchool() returned a text to tell.
  markSaved(path);
  if (!error.isEmpty()) dialogs().message(error);
}

void Form1::newSchool() {
  if (isSchedulerRunning() || !mayEnd()) return;
  NewSchoolWizard wizard(this);
  if (wizard.exec() != QDialog::Accepted) return;
  showNewSchool(wizard.choices());
}

// Checks the choices itself, so a caller other than the wizard cannot bring in a school that
// newSchoolProblem() objects to.
void Form1::showNewSchool(const NewSchoolChoices& choices) {
  if (isSchedulerRunning() || !newSchoolProblem(choices).isEmpty()) return;
  const QString error = showSchool(makeNewSchool(choices));
  // The new school has no file yet: with the old path still set, saveSchool() would suggest the
  // previous school's file.
  documentPath_.clear();
  restored_ = false;
  session_->markUnsaved();
  updateTitle();
  if (!error.isEmpty()) dialogs().message(error);
}

void Form1::markSaved(const QString& path) {
  documentPath_ = QFileInfo(path).absoluteFilePath();
  session_->markSaved();
  restored_ = false;
  RecentSchools(userFolder()).add(documentPath_);
  fillRecentMenu();
  // The document holds it all now.
  if (recovery_) recovery_->remove();
  // 0 stands for "no recovery document of ours on disk"; writeRecovery() relies on it.
  recoveryWritten_ = 0;
  updateTitle();
}

bool Form1::isSchoolChanged() const { return session_->isModified(); }

// Builds titles such as "Kelvora - a.kelvora*". A file name wins over the restored mark, and
// before started_ is set no "*" appears.
void Form1::updateTitle() {
  QString title = QStringLiteral("Kelvora");
  if (!documentPath_.isEmpty()) title += QStringLiteral(" - ") + QFileInfo(documentPath_).fileName();
  else if (restored_) title += QStringLiteral(" - 恢复的学校");
  if (started_ && isSchoolChanged()) title += u'*';
  if (windowTitle() != title) setWindowTitle(title);
}

// On failure recovery_ stays null, which turns writeRecovery(), endWatching() and offerRecovery()
// into no-ops; the program runs on without recovery.
void Form1::enableRecovery(const QString& folder) {
  auto recovery = std::make_unique<RecoveryDocument>(folder);
  if (!recovery->claim()) {
    // Said once the window is up, as when the folder is lost later.
    QTimer::singleShot(0, this, [this, path = recovery->path()] {
      dialogs().message(QStringLiteral("无法写入恢复文件，程序意外结束时未保存的修改将会丢失：%1").arg(path));
    });
    return;
  }
  recovery_ = std::move(recovery);
  recoveryTimer_ = new QTimer(this);
  // 60 * 1000 ms: while writing works, a crash costs about the last minute of changes.
  recoveryTimer_->setInterval(60 * 1000);
  connect(recoveryTimer_, &QTimer::timeout, this, [this] { writeRecovery(); });
  recoveryTimer_->start();
}

// Run by the timer and by offerRecovery(). recoveryWritten_ holds the session revision last
// written, and stays as it was when a write fails, so the next tick tries again.
void Form1::writeRecovery() {
  if (!recovery_ || ended_) return;
  if (!isSchoolChanged()) {
    // The check for 0 protects a document left by an earlier session: a tick that comes before
    // offerRecovery() has asked about it must not delete it.
    if (recoveryWritten_ != 0) recovery_->remove();
    recoveryWritten_ = 0;
    return;
  }
  const quint64 revision = session_->revision();
  // An unchanged revision needs no new write, unless the file has vanished from the folder
  // meanwhile.
  if (revision == recoveryWritten_ && recovery_->exists()) return;
  const QString error = recovery_->write(currentSchool(), documentPath_);
  if (error.isEmpty()) {
    recoveryWritten_ = revision;
  } else if (!recoveryFailureShown_) {
    // Told once per window; later failures are retried silently instead of opening a message each
    // minute.
    recoveryFailureShown_ = true;
    dialogs().message(QStringLiteral("无法写入恢复文件，程序意外结束时未保存的修改将会丢失：%1").arg(recovery_->path()));
  }
}

void Form1::endWatching() {
  if (!recovery_) return;
  recoveryTimer_->stop();
  // Removed while the slot's lock is still held. After the reset another copy may claim the slot,
  // and its document must not be hit.
  recovery_->remove();
  recovery_.reset();
}

void Form1::offerRecovery() {
  if (!recovery_) return;
  // This copy's own slot first, then those of other copies that did not end.
  // One school per window: after a 是 the rest wait for the next copy started.
  const std::vector<std::unique_ptr<RecoveryDocument>> others = recovery_->claimLeftBehind();
  // Plain pointers: recovery_ and others keep the ownership. The locks in others are held until
  // this method returns, so no other copy can offer the same documents meanwhile.
  std::vector<const RecoveryDocument*> left{recovery_.get()};
  for (const auto& other : others) left.push_back(other.get());
  for (const RecoveryDocument* document : left) {
    if (!document->exists()) continue;
    const SchoolDocumentResult loaded = loadSchoolDocument(document->path());
    if (!loaded.document) {
      // Moved out of the slot so the next start does not stumble over it again. An empty name
      // means the move failed, and the user is asked to delete the file.
      const QString aside = document->setAside();
      if (aside.isEmpty())
        dialogs().message(QStringLiteral("Kelvora 上次没有正常结束，但留下的恢复文件已损坏，无法恢复（%1）。请删除该文件：%2")
                              .arg(loaded.error, document->path()));
      else
        dialogs().message(QStringLiteral("Kelvora 上次没有正常结束，但留下的恢复文件已损坏，无法恢复（%1）。该文件已移到：%2")
                              .arg(loaded.error, aside));
      continue;
    }
    const MessageAnswer answer = dialogs().message(QStringLiteral("Kelvora 上次没有正常结束，是否恢复当时的学校？"),
                                                   MessageButtons::YesNo, MessageIcon::Question);
    if (answer != MessageAnswer::Yes) {
      document->remove();
      continue;
    }
    const QString error = showSchool(*loaded.document);
    // Points back to the file the school came from, or is empty when none was recorded; saving
    // then suggests the right name.
    documentPath_ = document->schoolPath();
    restored_ = true;
    session_->markUnsaved();
    if (document == recovery_.get()) {
      // This slot's file already holds the restored school, so the present revision counts as
      // written and the timer does not write it again.
      recoveryWritten_ = session_->revision();
    } else {
      // Kept in this copy's own document from now on; the other one goes once
      // that is written.
      recoveryWritten_ = 0;
      writeRecovery();
      // Still 0 when the write failed: the other copy's document is then the last one on disk and
      // has to stay.
      if (recoveryWritten_ != 0) document->remove();
    }
    updateTitle();
    if (!error.isEmpty()) dialogs().message(error);
    return;
  }
}

}  // namespace kelvora
