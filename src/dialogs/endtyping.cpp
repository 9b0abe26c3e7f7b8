#include "dialogs/endtyping.h"

#include <utility>

#include "controls/getcol.h"
#include "controls/xbpgetn.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"

namespace sv::dialogs {

namespace {

bool gEnding = false;

// Within window. A window opened over it runs a loop of its own (the settings over form
// management write their entries themselves), so only the parent chain counts.
bool inside(rt::ui::WindowPtr w, const rt::ui::WindowPtr& window) {
  for (int depth = 0; w && depth < 64; ++depth, w = w->parent())
    if (w == window) return true;
  return false;
}

bool alive(const rt::ui::WindowPtr& w) { return w && w->isCreated() && !w->isDestroyed(); }

// Entries left while another workstation held their record keep the typing the user did not give
// up: it is written now, asking again while still held. False when a write is given up again.
bool writeHeldEntries(const rt::ui::WindowPtr& w, int depth = 0) {
  if (!w || depth > 64) return true;
  for (const auto& c : w->childList()) {
    if (!alive(c)) continue;
    if (auto get = std::dynamic_pointer_cast<sv::controls::XbpGet>(c); get && get->writeHeld()) {
      get->getData(true);
      if (get->writeHeld()) return false;
    }
    if (!writeHeldEntries(c, depth + 1)) return false;
  }
  return true;
}

}  // namespace

bool endingTyping() { return gEnding; }

bool commandKey(int key) {
  namespace k = rt::ui::key;
  if (key == k::F10) return true;
  const int c = key - k::Alt - k::Virtual;
  return c >= 'A' && c <= 'Z';
}

bool endTypingBefore(const rt::ui::AppEventRecord& e, const rt::ui::WindowPtr& window) {
  const bool key = e.event == rt::ui::ev::Keyboard && e.mp1.isNumber() && commandKey(static_cast<int>(e.mp1.num()));
  if (key || (e.event == rt::ui::ev::Activate && std::dynamic_pointer_cast<rt::ui::PushButton>(e.obj)))
    return endTyping(window);
  return true;
}

namespace {

// The entry being typed into inside window: a browse's open cell or the focused entry.
std::shared_ptr<sv::controls::XbpGet> typedEntry(const rt::ui::WindowPtr& window) {
  if (auto col = sv::controls::XbpGetColumn::activeColumn(); col && inside(col->browser(), window))
    return col->editField();
  auto focus = rt::ui::appFocus();
  if (!alive(focus) || !inside(focus, window)) return nullptr;
  auto get = std::dynamic_pointer_cast<sv::controls::XbpGet>(focus);
  return get && get->engine && get->engine->hasFocus() ? get : nullptr;
}

}  // namespace

bool refuseImpossibleDate(const rt::ui::WindowPtr& window) {
  if (!alive(window)) return false;
  auto get = typedEntry(window);
  return get && alive(get) && get->refuseBadEntry();
}

int typedArea(const rt::ui::WindowPtr& window) {
  auto get = alive(window) ? typedEntry(window) : nullptr;
  if (!get || !get->changed || !get->dataLink.isBlock()) return -1;
  return get->dataLink.block()->recordArea();
}

bool endTyping(const rt::ui::WindowPtr& window) {
  if (!alive(window)) return true;
  if (refuseImpossibleDate(window)) {
    rt::ui::dropPendingInput();
    return false;
  }
  const bool outer = std::exchange(gEnding, true);
  struct Restore {
    bool v;
    ~Restore() { gEnding = v; }
  } restore{outer};

  if (auto col = sv::controls::XbpGetColumn::activeColumn(); col && inside(col->browser(), window)) {
    col->endEdit();
    return true;
  }
  auto focus = rt::ui::appFocus();
  if (!alive(focus) || !inside(focus, window)) return writeHeldEntries(window);
  auto entry = std::dynamic_pointer_cast<rt::ui::DataWindow>(focus);
  if (!entry || !entry->changed) return writeHeldEntries(window);
  auto get = std::dynamic_pointer_cast<sv::controls::XbpGet>(entry);
  if (get && (!get->engine || !get->engine->hasFocus())) return writeHeldEntries(window);
  if (get) {
    // The entry's own validation and write, as its controller runs them when it is left; a value
    // it refuses (a number another record holds) is undone as the dialog's write-back undoes it.
    if (!get->postValidate()) {
      rt::ui::tone(1000);
      get->undo();
    }
    // Then what leaving does besides (the killer, the highlight), without validating again.
    const bool ignore = std::exchange(get->lIgnoreKillFocus, true);
    get->handleEvent(rt::ui::ev::KillInputFocus, {}, {});
    get->lIgnoreKillFocus = ignore;
  } else {
    entry->handleEvent(rt::ui::ev::KillInputFocus, {}, {});
  }
  // Entered again: the window may stay (a way out that refuses) and the entry then takes typing.
  if (alive(entry)) entry->handleEvent(rt::ui::ev::SetInputFocus, {}, {});
  // Its record held elsewhere and the write given up: the window stays with the typing.
  if (get && get->writeHeld()) {
    rt::ui::dropPendingInput();
    return false;
  }
  return writeHeldEntries(window);
}

void guardBrowseClicks() {
  rt::ui::setLeaveGuard([](const rt::ui::AppEventRecord& e) {
    if (gEnding) return true;
    // The frame that holds the browse: the typing in it ends before the row changes.
    auto top = std::dynamic_pointer_cast<rt::ui::Window>(e.obj);
    for (int depth = 0; top && !std::dynamic_pointer_cast<rt::ui::Dialog>(top) && depth < 64; ++depth) {
      auto up = top->parent();
      if (!up || std::dynamic_pointer_cast<rt::ui::Desktop>(up)) break;
      top = up;
    }
    return !top || endTyping(top);
  });
}

}  // namespace sv::dialogs
