#pragma once

#include <QString>

namespace kelvora::setup {

// The installer's shortcuts: freedesktop.org desktop entries, the launchers
// that Linux desktops and application menus read. Each starts the program,
// with the school file the user opened when there is one ("%f"), and lists
// the school file type, so that a double-click on a school opens it with
// the program. No working folder or icon.

// The text of a desktop entry called `name` that starts `program`. An entry
// not `shownInMenu` (NoDisplay) only tells the desktop which files the
// program opens.
QString desktopEntryText(const QString& name, const QString& program, bool shownInMenu = true);

// `program` as the Exec value names it, quoted and escaped so that blanks,
// quotes, "$", "%" and backslashes in the path survive.
QString execValue(const QString& program);

// The user's desktop folder (XDG user folders; ~/Desktop when none is set).
QString desktopFolder();
// The user's application menu folder ($XDG_DATA_HOME/applications).
QString menuFolder();

// `folder`/`name`.desktop: where a shortcut is written.
QString shortcutPath(const QString& folder, const QString& name);

// Writes `folder`/`name`.desktop, making the folder when needed; the entry is
// made executable, as desktops ask of launchers placed on them.
bool createShortcut(const QString& folder, const QString& name, const QString& program,
                    bool shownInMenu = true);

// Removes `folder`/`name`.desktop when it is a shortcut to `program` that
// this installer wrote, shown in the menu or not; any other file of that
// name is left alone.
bool removeShortcut(const QString& folder, const QString& name, const QString& program);

}  // namespace kelvora::setup
