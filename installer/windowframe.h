#pragma once

#include <QString>

class QWidget;

namespace kelvora::setup {

// The name the running window manager gives itself (_NET_WM_NAME of its
// _NET_SUPPORTING_WM_CHECK window); empty off X11 or when it gives none.
QString windowManagerName();

// setup's window has a title bar with the close button only: no minimise or
// maximise button. Its flags ask for that, and most window managers follow
// them; Openbox keeps both buttons on every ordinary window whatever the flags
// say, so there the window is marked a toolbar window (_NET_WM_WINDOW_TYPE_
// TOOLBAR), which Openbox shows with its title and close button alone. It
// still takes the focus and the keyboard. Call once, before the window is
// shown.
void keepOnlyTheCloseButton(QWidget& window);

}  // namespace kelvora::setup
