#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kelvora::setup {

// Paths, folders and message pieces shared by install, upgrade and
// uninstall.

// What emptying or filling a folder would hit besides the product.
enum class Hazard { None, Root, Home, HoldsHome };

// The folder a path really is, links resolved; the cleaned absolute path
// when it does not exist.
QString realPath(const QString& path);
Hazard hazardOf(const QString& folder);
// An item of a list as a path: absolute as it stands, else inside `folder`.
QString inFolder(const QString& folder, const QString& item);
// The first few lines of a list, one a line, for a message; the rest are
// counted.
QString listForMessage(const QStringList& lines, int shownAtMost);
// How a refused item is named in a message: as written, with the link that
// stood in its way.
QString refusedLine(const QString& item, const QString& link);
// The end message's part on what was left alone because it led outside its
// folder; empty when nothing was.
QString refusedSection(const QStringList& ofFolder, const QStringList& ofHome);
// The files the items of a deleting manifest name in `folder`; an item that
// leads outside it is added to `refused` instead.
QStringList filesToDelete(const QString& folder, const QStringList& items, QStringList& refused);
bool isRealFolder(const QString& path);
bool isEmptyFolder(const QString& path);
// Something is there: a file, a folder or a link, dangling or not.
bool occupied(const QString& path);
// Deepest first, so that each folder comes before the one holding it.
QStringList deepestFirst(QStringList folders);
// A regular file's bytes (up to 64 MiB); empty when it cannot be read.
QByteArray readAll(const QString& path);
// A path as a list may hold it: absolute, with no ".", ".." or doubled "/".
bool isCleanAbsolute(const QString& path);
// Whether `path` lies below `folder`.
bool isInside(const QString& folder, const QString& path);
// The folder's part of a path, for messages: relative inside it, whole
// outside.
QString shownPath(const QString& folder, const QString& path);

}  // namespace kelvora::setup
