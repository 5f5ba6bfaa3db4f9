#pragma once

#include <QString>

namespace kelvora::setup {

// The folder box's text with its caret and selection.
struct FolderText {
  QString text;
  int cursor = 0;
  int selectionStart = 0;
  int selectionLength = 0;

  bool operator==(const FolderText&) const = default;
};

// Rewrites the folder box's text with the platform separator: every "\"
// becomes "/" and every run of "/" shrinks to one. The caret and selection
// stay between the same characters they were between.
FolderText normalizeFolderText(const FolderText& box);

// The folder that the box's text names: a leading "~" stands for the home
// folder, a relative path is taken from the home folder, and "." and ".."
// parts are resolved. Empty for an empty or blank text.
QString resolveInstallFolder(const QString& text);

}  // namespace kelvora::setup
