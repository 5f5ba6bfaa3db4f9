#pragma once

#include <QString>
#include <QStringList>

namespace kelvora {

class Form1;

// The program's command line, `Kelvora [学校文件]`, and what it asks for once
// the window is up.

// The school file the command line names, as an absolute path (a relative
// one is taken from `currentFolder`); empty when it names none. "--help"
// prints the usage and an unknown option says so, and either ends the
// program, as QCommandLineParser does.
QString schoolFileArgument(const QStringList& arguments, const QString& currentFolder);

// After start-up: offers the recovery document a session that did not end
// left behind, then opens `schoolFile` (when one is given) unless the user
// restored that school. A file that is not there is named in a message.
void openAtStart(Form1& window, const QString& schoolFile);

}  // namespace kelvora
