#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace kelvora::test {

// What one run of the built kelvora-cli said and returned.
struct CliOutcome {
  int status = -1;  // -1 when it crashed or did not end in time
  QString out;
  QString err;
};

// Runs kelvora-cli (the path in KELVORA_CLI) with `arguments` and waits up to
// two minutes for it.
inline CliOutcome runCli(const QStringList& arguments) {
  QProcess process;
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
