#pragma once

#include <QString>

namespace kelvora::setup {

// The installer's shortcuts: freedesktop.org desktop entries, the launchers
// that Linux desktops and application menus read. Each names the program
// and nothing else: no arguments, working folder or icon.

// The text of a desktop entry called `name` that starts `program`.
QString desktopEntryText(const QString& name, const QString& program);

// The Exec value that starts `program` with no arguments, quoted and escaped
// so that blanks, quotes, "$", "%" and backslashes in the path survive.
QString execValue(const QString& program);

// The user's desktop folder (XDG user folders; ~/Desktop when none is set).
QString desktopFolder();
// The user's application menu folder ($XDG_DATA_HOME/applications).
QString menuFolder();

// `folder`/`name`.desktop: where a shortcut is written.
QString shortcutPath(const QString& folder, const QString& name);

// Writes `folder`/`name`.desktop, making the folder when needed; the entry is
// made executable, as desktops ask of launchers placed on them.
bool createShortcut(const QString& folder, const QString& name, const QString& program);

// Removes `folder`/`name`.desktop when it is a shortcut to `program` that
// this installer wrote; any other file of that name is left alone.
bool removeShortcut(const QString& folder, const QString& name, const QString& program);

}  // namespace kelvora::setup
