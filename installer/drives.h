#pragma once

#include <QList>
#include <QString>

namespace kelvora::setup {

// A place the installer offers to install into: the home folder, which
// plays the part of the system drive, or a mounted volume.
struct Drive {
  QString root;   // the folder the folder list starts from
  QString label;  // what the drive list shows
};

// The home folder first, then every mounted, ready volume that holds user
// files (not the kernel's own file systems), each once.
QList<Drive> listDrives();

}  // namespace kelvora::setup
