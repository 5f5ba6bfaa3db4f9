#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kelvora::setup {

// The installer's work on folders and files. None of these routines follows
// a symbolic link to a folder: a link is handled as the link itself. Where a
// routine reports a failure, it does so with the reason in the user's words.

// Appends the full path of every file of `folder` (hidden ones included),
// then handles each subfolder the same way, depth first, in name order.
void searchFolder(const QString& folder, QStringList& list);

// Appends the full path of every subfolder of `folder` at every depth, each
// before its own subfolders.
void searchSubfolders(const QString& folder, QStringList& list);

// Why a file operation failed, from the system's error number: "没有权限",
// "磁盘空间已满" and the like.
QString systemReason(int error);

// Makes `path` and every missing folder above it. Appends each folder it
// made to `made`, outermost first. Empty on success, else the reason.
QString makePath(const QString& path, QStringList& made);

// Called while a file is copied, with the bytes copied so far, after every
// kCopyTickBytes; returning false stops the copy.
using CopyTick = std::function<bool(qint64 copied)>;
constexpr qint64 kCopyTickBytes = 1 << 20;

// Copies a file over `to`. The copy is written beside the target and renamed
// over it, so a running program or a link at the target is replaced instead
// of written through, and a failed copy leaves the old file whole. When
// `keepOld` is given and a file is at `to`, that file is first moved to
// `keepOld`, from where it can be put back. A folder at `to` is never
// replaced. Only a regular file (or a link to one) is copied: a pipe, a
// device or a socket is refused before it is read, so nothing waits on it.
// `tick`, when given, is called during the copy; when it returns false the
// copy stops, the partial copy is removed, `*stopped` is set and the old
// file stays. Empty on success, else the reason.
QString copyFile(const QString& from, const QString& to, const QString& keepOld = {},
                 const CopyTick& tick = {}, bool* stopped = nullptr);

// The size of a regular file (after links); -1 for anything else.
qint64 regularFileSize(const QString& path);

// Whether two regular files hold the same bytes; false when either is not a
// regular file or cannot be read.
bool sameContent(const QString& a, const QString& b);

// Reads a regular file (or a link to one) of at most `limit` bytes. A pipe,
// a device or a folder is never opened for reading, so nothing waits on it.
// Nothing, with the reason in `problem`, when the file is missing ("不存在"),
// is not a regular file, cannot be read or is larger.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit,
                                          QString* problem = nullptr);

// What a path that is there but is not a regular file is, in words
// ("是管道，不是普通文件"); empty for a regular file or nothing.
QString notRegularText(const QString& path);

// `path` (absolute) with every symbolic link on the way replaced by where
// it leads, also links to nothing and parts that do not exist yet: the
// place a folder made or used at `path` really is. A ".." in `path` itself
// is taken against the path as written (as the folder box shows it), one
// in a link's target against where the link stands.
QString resolveLinks(const QString& path);

// Moves a file or link; empty on success, else the reason.
QString moveFile(const QString& from, const QString& to);

// The files a path names; its last part may hold the wildcards "*", "?" and
// "[...]". Folders are never named; a link is named as itself.
QStringList matchFiles(const QString& pattern);

// The full, cleaned path that `item`, taken relative to `folder`, names
// below `folder`; nothing when the item is absolute, leaves the folder
// through "..", or names the folder itself.
std::optional<QString> pathBelow(const QString& folder, const QString& item);

// The first part of `path` (a path below `folder`) that is a symbolic link,
// relative to `folder`, so that nothing is written, made or removed through
// it; empty when there is none. The last part is looked at only when
// `lastToo`; `folder` itself never is. Parts that do not exist yet cannot be
// links, nor can anything below them.
QString linkOnTheWay(const QString& folder, const QString& path, bool lastToo);

// Removes a file or link, never a folder. Empty on success (also when there
// was nothing to remove), else the reason.
QString removeFile(const QString& path);

}  // namespace kelvora::setup
