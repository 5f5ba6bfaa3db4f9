#pragma once

#include <QString>
#include <QStringList>

namespace kelvora::setup {

// The installer's work on folders and files. Each routine goes on past a
// file or folder it cannot handle; what it reports is only what callers need
// to tell the user. None of them follows a symbolic link to a folder: a link
// is handled as the link itself.

// Appends the full path of every file of `folder` (hidden ones included),
// then handles each subfolder the same way, depth first, in name order.
void searchFolder(const QString& folder, QStringList& list);

// Makes target + the relative path of every subfolder of sourceRoot, at every
// depth, each before its own subfolders.
void mkFolder(const QString& sourceRoot, const QString& target);

// Empties `folder`: removes every file and link in it, empties and removes
// every subfolder. The folder itself stays. Returns the paths it could not
// remove.
QStringList delFolder(const QString& folder);

// Copies a file over `to`, replacing what is there. The copy is written
// beside the target and renamed over it, so a running program or a link at
// the target is replaced instead of written through, and a failed copy
// leaves the old file whole.
bool copyReplacing(const QString& from, const QString& to);

// Deletes the files a path names; its last part may hold the wildcards "*",
// "?" and "[...]". Folders are never deleted. Returns how many were.
int deleteFiles(const QString& pattern);

}  // namespace kelvora::setup
