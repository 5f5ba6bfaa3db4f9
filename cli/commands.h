#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QCoreApplication;

namespace kelvora {

struct SchoolDocument;

// Exit statuses of every command.
enum ExitStatus : int {
  ExitSuccess = 0,
  ExitFailure = 1,    // the command ran and its answer is no, or what it made could not be written
  ExitBadInput = 2,   // wrong arguments, a file that cannot be read, or a place refused before any work
  ExitTimeLimit = 3,  // schedule only: the time limit ended the run
};

// The commands, each given the arguments after its name.
int scheduleCommand(const QStringList& arguments);
int exportCommand(const QStringList& arguments);
int fromDataCommand(const QStringList& arguments);
int validateCommand(const QStringList& arguments);
int printCommand(const QStringList& arguments);
// The application the print command runs in: a QGuiApplication on the
// offscreen platform (every other command gets a QCoreApplication).
std::unique_ptr<QCoreApplication> makePrintApplication(int& argc, char** argv);
int teachersCommand(const QStringList& arguments);
int limitsCommand(const QStringList& arguments);
int qualityCommand(const QStringList& arguments);
int improveCommand(const QStringList& arguments);
int assignCommand(const QStringList& arguments);
int workloadCommand(const QStringList& arguments);
int subjectsCommand(const QStringList& arguments);
int newCommand(const QStringList& arguments);

// Console output in UTF-8: results on stdout, refusals and errors on stderr.
void printOut(const QString& line);
void printError(const QString& line);

// Prints the usage to stdout for --help; to stderr after `error` otherwise.
int usage(const QString& text, const QString& error = QString());

// The school document at `path`, or nullptr after printing why not.
std::unique_ptr<SchoolDocument> loadSchool(const QString& path);

// Writes the school document to `path` and says so; after a failed write
// (a full disk, the file-size limit, ...) prints why, naming the file, and
// returns ExitFailure. Nothing of a failed write is left behind.
int writeSchool(const SchoolDocument& document, const QString& path, const QString& done);

}  // namespace kelvora
