/*
 * Gives the commands one way to print, to load and save a school and to turn the outcome into an
 * exit status. The helpers print the reason for a failure themselves, so callers only pass the
 * status on. All output goes through print().
 */
#include "commands.h"

#include "schooldocument.h"

#include <cstdio>

namespace kelvora {

namespace {
void print(std::FILE* stream, const QString& line) {
  const QByteArray bytes = line.toUtf8() + '\n';
  std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
  // Flushing each line keeps stdout and stderr in order when both go to the same place.
  std::fflush(stream);
}
}  // namespace

void printOut(const QString& line) { print(stdout, line); }
void printError(const QString& line) { print(stderr, line); }

int usage(const QString& text, const QString& error) {
  if (error.isEmpty()) {
    printOut(text);
    return ExitSuccess;
  }
  printError(error);
  printError(QString());
  printError(text);
  return ExitBadInput;
}

std::unique_ptr<SchoolDocument> loadSchool(const QString& path) {
  SchoolDocumentResult loaded = loadSchoolDocument(path);
  if (!loaded.document) printError(loaded.error);
  // A member of a local is not moved implicitly, and a unique_ptr cannot be copied.
  return std::move(loaded.document);
}

int writeSchool(const SchoolDocument& document, const QString& path, const QString& done) {
  if (const QString error = saveSchoolDocument(document, path); !error.isEmpty()) {
    printError(error);
    return ExitFailure;
  }
  printOut(done);
  return ExitSuccess;
}

}  // namespace kelvora
