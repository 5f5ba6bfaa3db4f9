#pragma once

#include <QByteArray>
#include <QString>

class QFile;

namespace kelvora {

// What a path names, after following symbolic links.
enum class FileKind { Missing, Regular, Folder, Pipe, Device, Socket, Other };

FileKind fileKind(const QString& path);

// The kind in words ("文件夹", "管道", ...), for messages.
QString fileKindName(FileKind kind);

// The one message for a path that is there but is not a regular file, so
// it is neither read nor written: a pipe or a device would block or never
// end, a folder is not a file.
QString notRegularFileText(const QString& path, FileKind kind);

// Opens a regular file (or a link to one) for reading. Anything else is
// refused before it is opened, and the opened file is checked again, so a
// pipe put in its place in between cannot block the caller.
enum class ReadOpen { Opened, Missing, NotRegular, Unreadable };
struct ReadOpenResult {
  ReadOpen outcome = ReadOpen::Unreadable;
  FileKind kind = FileKind::Missing;
  QString reason;   // why not, in a few words ("没有权限"), empty when opened
  QString message;  // the same as a sentence naming the file
};
ReadOpenResult openRegularFile(QFile& file, const QString& path);

// Whether an open file descriptor is a regular file.
bool isRegularHandle(int fd);

// Whether two paths name the same file (after links); false when either is
// missing.
bool sameFile(const QString& a, const QString& b);

// Whether `path` is a symbolic link (or a chain of them) that leads to
// nothing.
bool isDanglingLink(const QString& path);
// The one message for such a link: named, with where it leads.
QString danglingLinkText(const QString& path);

// Why `path` cannot take a new file, in words for the user; empty when it
// can. Checked before long work whose result would otherwise be lost: the
// name is not empty, the folder is there and may be written, and what the
// name points to is a regular file or nothing yet. A link to a regular file
// may be written through; a link to nothing is refused, since writing would
// make a file wherever it points.
QString replaceTargetProblem(const QString& path);

// Replaces `path` with `bytes` through a temporary file in the same folder,
// so the old content stays whole until the new one is complete. A link is
// written through to the file it points to; the file keeps its permissions.
// Temporary files a stopped earlier write left beside the target are removed.
// `writeInPlaceFallback` lets a file whose folder may not be written be
// overwritten in place. Returns the reason it failed, in words; empty on
// success.
QString replaceFile(const QString& path, const QByteArray& bytes, bool writeInPlaceFallback = false);

// A write past the file-size limit (ulimit -f) then fails with EFBIG and a
// reason naming the file, and its temporary file is removed, instead of the
// process being ended by SIGXFSZ half way. Every program that writes files
// calls it once at start.
void keepRunningPastFileSizeLimit();

// The names our temporary files take beside `target`: the target's name,
// ".kelvora-", six random letters or digits.
bool isTemporaryFileOf(const QString& fileName, const QString& targetName);

}  // namespace kelvora
