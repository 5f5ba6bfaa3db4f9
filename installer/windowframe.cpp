/*
 * Gives setup's window a title bar with the close button alone under Openbox and leaves it as it
 * is elsewhere. The window manager's name is found in two hops: a property of the X root window
 * holds the id of a check window, and a property of that window holds the name. Only an exact
 * match with Openbox gets the native window tagged as a toolbar. Without KELVORA_SETUP_XCB the
 * name is empty, so nothing changes.
 */
#include "windowframe.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#if defined(KELVORA_SETUP_XCB)
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace kelvora::setup {

namespace {

// QXcbWindow::Toolbar, read by Qt's X11 platform from this property of the
// window when it sets the window's type.
constexpr int kXcbToolbarType = 0x8;

#if defined(KELVORA_SETUP_XCB)
// The 1 asks for an existing atom only: a name nobody has interned gives XCB_ATOM_NONE instead of
// a new atom, as does a failed request.
xcb_atom_t atomOf(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// The value is copied out before the reply is freed. A missing property, or one of another type,
// gives an empty array. The 256 counts 32-bit units, so at most 1024 bytes are read.
QByteArray propertyOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, property, type, 0, 256);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
  QByteArray value;
  if (reply && reply->type == type) {
    value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                       xcb_get_property_value_length(reply));
  }
  std::free(reply);
  return value;
}
#endif

}  // namespace

QString windowManagerName() {
#if defined(KELVORA_SETUP_XCB)
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return {};
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (!screen) return {};
  const xcb_atom_t check = atomOf(connection, "_NET_SUPPORTING_WM_CHECK");
  const xcb_atom_t name = atomOf(connection, "_NET_WM_NAME");
  const xcb_atom_t utf8 = atomOf(connection, "UTF8_STRING");
  if (check == XCB_ATOM_NONE || name == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return {};
  const QByteArray wm = propertyOf(connection, screen->root, check, XCB_ATOM_WINDOW);
  if (wm.size() != sizeof(xcb_window_t)) return {};
  xcb_window_t window = 0;
  std::memcpy(&window, wm.constData(), sizeof window);
  return QString::fromUtf8(propertyOf(connection, window, name, utf8));
#else
  return {};
#endif
}

void keepOnlyTheCloseButton(QWidget& window) {
  if (windowManagerName() != u"Openbox") return;
  // Asking for the id creates the native window; before that windowHandle() can be null.
  window.winId();
  QWindow* handle = window.windowHandle();
  if (!handle) return;
  handle->setProperty("_q_xcb_wm_window_type", kXcbToolbarType);
  // Setting the flags again makes Qt set the window's type from the
  // property; the added hint means nothing on X11.
  handle->setFlags(handle->flags() | Qt::WindowFullscreenButtonHint);
}

}  // namespace kelvora::setup
