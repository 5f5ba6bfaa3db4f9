/*
 * Builds the launcher text and writes or removes the file that holds it. The program path is
 * escaped twice, for the Exec syntax and then as a string value, the name only once. Removal
 * rebuilds the same text and compares it with the file, so it needs the name and program the entry
 * was created with.
 */
#include "desktopentry.h"

#include "filetype.h"
#include "folders.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace kelvora::setup {

namespace {

// Escapes of the desktop entry "string" and "localestring" value types.
QString escapeValue(const QString& text) {
  // Only a blank at the start needs its escape, as readers skip blanks after the equals sign;
  // later ones are kept as they are.
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\\') out += QStringLiteral("\\\\");
    else if (c == u'\n') out += QStringLiteral("\\n");
    else if (c == u'\t') out += QStringLiteral("\\t");
    else if (c == u'\r') out += QStringLiteral("\\r");
    else if (c == u' ' && i == 0) out += QStringLiteral("\\s");
    else out += c;
  }
  return out;
}

}  // namespace

QString shortcutPath(const QString& folder, const QString& name) {
  return folder + u'/' + name + QStringLiteral(".desktop");
}

QString execValue(const QString& program) {
  // Inside double quotes the Exec syntax wants ", `, $ and \ escaped with a
  // backslash; "%" would start a field code and is doubled.
  QString quoted = QStringLiteral("\"");
  // A path /opt/a$b becomes "/opt/a\$b" here and "/opt/a\\$b" after the second pass; a backslash
  // in the path ends up as four.
  for (QChar c : program) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    if (c == u'%') quoted += u'%';
    quoted += c;
  }
  quoted += u'"';
  // The Exec key is itself a string value, so its backslashes are escaped
  // once more.
  return escapeValue(quoted);
}

QString desktopEntryText(const QString& name, const QString& program, bool shownInMenu) {
  QString text = QStringLiteral("[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=") +
                 escapeValue(name) + QStringLiteral("\nExec=") + execValue(program) +
                 QStringLiteral(" %f\nMimeType=") + QString::fromUtf16(kSchoolMimeType) +
                 QStringLiteral(";\nTerminal=false\nCategories=Education;\n");
  if (!shownInMenu) text += QStringLiteral("NoDisplay=true\n");
  return text;
}

QString desktopFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString menuFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
}

bool createShortcut(const QString& folder, const QString& name, const QString& program,
                    bool shownInMenu) {
  if (folder.isEmpty() || !QDir().mkpath(folder)) return false;
  QSaveFile file(shortcutPath(folder, name));
  if (!file.open(QIODevice::WriteOnly)) return false;
  // A failed write shows up in commit(), which then returns false and leaves an earlier file of
  // that name untouched.
  file.write(desktopEntryText(name, program, shownInMenu).toUtf8());
  if (!file.commit()) return false;
  // Runs after commit(), when the final name exists; a failure here returns false with the entry
  // already written.
  return QFile::setPermissions(file.fileName(), QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ExeOwner | QFile::ReadGroup |
                                                     QFile::ExeGroup | QFile::ReadOther |
                                                     QFile::ExeOther);
}

bool removeShortcut(const QString& folder, const QString& name, const QString& program) {
  if (folder.isEmpty()) return false;
  const QString path = shortcutPath(folder, name);
  const auto bytes = readRegularFile(path, 1 << 16);
  // Either form may have been written, so both are compared byte for byte. After a change to
  // desktopEntryText, entries written before it no longer match and stay behind.
  const bool ours = bytes && (*bytes == desktopEntryText(name, program, true).toUtf8() ||
                              *bytes == desktopEntryText(name, program, false).toUtf8());
  return ours && QFile::remove(path);
}

}  // namespace kelvora::setup
