#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace kelvora::test {

// What one run of the built kelvora-cli said and returned.
struct CliOutcome {
  int status = -1;  // -1 when it crashed or did not end in time
  QString out;
  QString err;
};

// Runs kelvora-cli (the path in KELVORA_CLI) with `arguments` and waits up to
// two minutes for it. `inChild` runs in the child before the program starts
// (to give up rights, say).
inline CliOutcome runCli(const QStringList& arguments, const std::function<void()>& inChild = {}) {
  QProcess process;
  if (inChild) process.setChildProcessModifier(inChild);
  process.start(QStringLiteral(KELVORA_CLI), arguments);
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    return {};
  }
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// The shipped program folder's data files in `folder`/program, and the
// shipped school and allocation as `folder`/school.kelvora and school.mkl.
inline void placeShippedSchool(const QString& folder) {
  const QDir shipped(QStringLiteral(KELVORA_SOURCE_DIR "/data"));
  QDir().mkpath(folder + QStringLiteral("/program"));
  for (const QString& name : shipped.entryList({QStringLiteral("*.dat"), QStringLiteral("*.ini")}, QDir::Files))
    QFile::copy(shipped.filePath(name), folder + QStringLiteral("/program/") + name);
  QFile::copy(shipped.filePath(QStringLiteral("sample.kelvora")), folder + QStringLiteral("/school.kelvora"));
  QFile::copy(shipped.filePath(QStringLiteral("sample.mkl")), folder + QStringLiteral("/school.mkl"));
}

}  // namespace kelvora::test
