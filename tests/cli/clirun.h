#pragma once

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

}  // namespace kelvora::test
