/*
 * Gives a test a temporary home, configuration and data tree, queued answers in place of dialogs,
 * and an Installer whose program starts are recorded. SetUp points HOME and two XDG variables into
 * the temporary folder, so it has to run before an Installer is opened. A test writes a product
 * with writeData, opens an installer on it, passes it a ScriptedSetupDialogs, and then compares
 * the messages, the started programs and the files on disk. The starter holds a pointer to the
 * fixture, so the installer must not be used after the fixture is gone.
 */
#pragma once

#include "installer.h"
#include "setupdialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

namespace kelvora::setup {

// Records every message and answers questions from a queue (Yes, or
// Replace for 替换 / 保留原文件 / 取消, when the queue is empty).
class ScriptedSetupDialogs : public SetupDialogs {
 public:
  Answer message(const QString& text, Buttons buttons, Icon icon) override {
    messages.push_back(text);
    icons.push_back(icon);
    kinds.push_back(buttons);
    // An Ok message takes nothing from the queue, so answers needs entries for real questions
    // alone, in the order they are asked.
    if (buttons == Buttons::Ok) return Answer::Ok;
    if (answers.empty()) return buttons == Buttons::YesNo ? Answer::Yes : Answer::Replace;
    const Answer next = answers.front();
    answers.pop_front();
    return next;
  }
  QStringList messages;
  std::vector<Icon> icons;
  std::vector<Buttons> kinds;
  std::deque<Answer> answers;
};

struct StartedProgram {
  QString program;
  QStringList arguments;
  QString workingFolder;
};

// A private home, configuration and data folder for each test, and an
// installation folder ("source") with data/appname.txt for "Kelvora" 1.02.
class InstallerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    home = tmp_.path() + QStringLiteral("/home");
    source = tmp_.path() + QStringLiteral("/source");
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp_.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(tmp_.path() + QStringLiteral("/share")));
    // 102 on the second line is version 1.02; upgrade tests write 103 over it.
    writeData(QStringLiteral("appname.txt"), "Kelvora\n102\n");
  }

  static void write(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
  }
  void writeData(const QString& relative, const QByteArray& content) const {
    write(source + QStringLiteral("/data/") + relative, content);
  }
  static QByteArray read(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as "<missing>", which keeps it apart from an existing
    // empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  QString defaultFolder() const { return home + QStringLiteral("/.local/opt/Kelvora"); }
  QString settingsFile() const {
    return tmp_.path() + QStringLiteral("/config/TAVISEL_Kelvora.ini");
  }
  QString tmpPath() const { return tmp_.path(); }

  // An opened installer whose started programs are recorded, not run.
  std::unique_ptr<Installer> openInstaller() {
    auto installer = std::make_unique<Installer>(source);
    EXPECT_TRUE(installer->open());
    installer->setStarter([this](const QString& program, const QStringList& arguments,
                                 const QString& folder) {
      started.push_back({program, arguments, folder});
      return true;
    });
    return installer;
  }

  QString home;
  QString source;
  std::vector<StartedProgram> started;

 private:
  QTemporaryDir tmp_;
};

}  // namespace kelvora::setup
