#include <QGuiApplication>
#include <QWidget>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "rt/ui/dialog.h"
#include "rt/ui/qtbridge.h"

namespace rt::ui {

namespace {

std::function<bool()>& probeOverride() {
  static std::function<bool()> f;
  return f;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(r);
  return a;
}

xcb_window_t windowProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop) {
  xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, XCB_ATOM_WINDOW, 0, 1), nullptr);
  xcb_window_t v = XCB_WINDOW_NONE;
  if (r && r->type == XCB_ATOM_WINDOW && r->format == 32 && xcb_get_property_value_length(r) >= 4)
    std::memcpy(&v, xcb_get_property_value(r), sizeof v);
  std::free(r);
  return v;
}

// A manager that announces itself: the root names a window that names itself.
bool announced(xcb_connection_t* c, xcb_window_t root) {
  const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
  if (check == XCB_ATOM_NONE) return false;
  const xcb_window_t w = windowProperty(c, root, check);
  return w != XCB_WINDOW_NONE && windowProperty(c, w, check) == w;
}

// Any manager, also one that announces nothing: it alone may redirect the root's children, so
// asking for that is refused while one runs. Granted, the root's mask is given back at once.
bool redirectTaken(xcb_connection_t* c, xcb_window_t root) {
  xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr);
  if (!a) return true;
  const uint32_t mask = a->your_event_mask;
  std::free(a);
  const uint32_t probe = mask | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
  xcb_generic_error_t* e = xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &probe));
  if (e) {
    std::free(e);
    return true;
  }
  std::free(xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask)));
  return false;
}

xcb_connection_t* x11Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// Waits up to two seconds until the X window is viewable. No events are handled meanwhile: the
// window manager is another process, and what it sends waits in the queue.
void awaitMapped(xcb_connection_t* c, xcb_window_t w) {
  for (int i = 0; i < 200; ++i) {
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool viewable = !a || a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    if (viewable) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

void setShownModality(QWidget* w, Qt::WindowModality m, bool activate) {
  if (!w || w->windowModality() == m) return;
  const bool shown = w->isVisible();
  if (shown) {
    xcb_connection_t* c = w->isWindow() ? x11Connection() : nullptr;
    if (c) awaitMapped(c, static_cast<xcb_window_t>(w->winId()));
    w->hide();
  }
  w->setWindowModality(m);
  if (!shown) return;
  w->show();
  if (activate) w->activateWindow();
}

bool windowManagerRuns() {
  if (const auto& f = probeOverride()) return f();
  xcb_connection_t* c = x11Connection();
  if (!c) return true;  // other platforms frame their windows themselves
  for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it))
    if (announced(c, it.data->root) || redirectTaken(c, it.data->root)) return true;
  return false;
}

void setWindowManagerProbe(std::function<bool()> probe) { probeOverride() = std::move(probe); }

}  // namespace rt::ui
