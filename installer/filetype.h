#pragma once

#include <QString>
#include <QStringList>

namespace kelvora::setup {

// The school file type: a shared-mime-info package that names "*.kelvora"
// files application/x-kelvora-school, so that desktops show them as school
// files and open them with the program whose desktop entry lists the type.
// The package lies in the user's MIME folder ($XDG_DATA_HOME/mime/packages);
// the desktop learns of it, and of new desktop entries, through
// update-mime-database and update-desktop-database when they are installed.

inline constexpr char16_t kSchoolMimeType[] = u"application/x-kelvora-school";

// $XDG_DATA_HOME/mime (~/.local/share/mime when it is not set).
QString mimeFolder();
// Where the package is written.
QString mimePackagePath();
// The package's text.
QString mimePackageText();

// Writes the package, making its folders when needed (each folder made is
// appended to `madeFolders`). A file of another's at that place is left as
// it is. True when the package is in place.
bool installFileType(QStringList& madeFolders);
// Removes the package when the file there is ours; any other file of that
// name is left alone. True when it was removed.
bool removeFileType();

// Tell the desktop that the types or the desktop entries changed: runs
// update-mime-database on mimeFolder() or update-desktop-database on
// `folder`, when the folder is there and the tool is installed. A missing
// tool, or one that fails, is not an error: the desktop then catches up
// when it next reads its folders.
void refreshMimeDatabase();
void refreshDesktopDatabase(const QString& folder);

}  // namespace kelvora::setup
