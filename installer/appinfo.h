#pragma once

#include <QString>

#include <optional>

namespace kelvora::setup {

// What "appname.txt" tells the installer: the product's name, which is also
// the name of its program file, shortcuts, default folder and settings, and
// its version times 100 (125 for version 1.25).
struct AppInfo {
  QString name;
  int version = 0;
};

// Reads "appname.txt". Nothing when the file cannot be read, when the version
// item is missing or is not a whole number from 1 to 32767, or when the name
// cannot serve as a file name (empty, "." or "..", a path separator or a
// control character): an installation made from such a file could neither be
// found again nor uninstalled, so the installer treats it as missing.
std::optional<AppInfo> readAppInfo(const QString& path);

// The version as shown to the user: 102 -> "1.02".
QString versionDisplay(int version);

}  // namespace kelvora::setup
