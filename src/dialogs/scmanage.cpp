#include "dialogs/scmanage.h"

#include "dialogs/calls.h"
#include "rt/ui/controls.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"

namespace sv::dialogs {

namespace key = rt::ui::key;
using rt::ObjectPtr;
using rt::Value;
using rt::ui::WindowPtr;

std::optional<int> shortcutKeyOfCaption(const Value& caption) {
  if (!caption.isText()) return std::nullopt;
  const std::string& b = caption.text().bytes();
  auto tilde = b.find('~');
  if (tilde == std::string::npos) return std::nullopt;
  unsigned char c = tilde + 1 < b.size() ? static_cast<unsigned char>(b[tilde + 1]) : 0;
  // Only ASCII letters are upper-cased into the table; an umlaut stays outside it.
  if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
  if (c >= 'A' && c <= 'Z') return key::Alt + key::Virtual + c;
  switch (c) {
    case '<': return key::PgUp;
    case '>': return key::PgDn;
    case '[': return key::Shift + key::PgUp;
    case ']': return key::Shift + key::PgDn;
    case '/': return key::Ctrl + key::PgUp;
    case '\\': return key::Ctrl + key::PgDn;
    default: return std::nullopt;
  }
}

std::optional<int> SCManager::createShortCut(const ObjectPtr& o) const {
  return shortcutKeyOfCaption(captionOf(o));
}

namespace {

void focus(const ObjectPtr& o) {
  if (auto w = std::dynamic_pointer_cast<rt::ui::Window>(o)) rt::ui::setAppFocus(w);
}

Value action(void (*fn)(const ObjectPtr&)) {
  return Value(rt::makeBlock([fn](rt::Args& a) {
    fn(a[0].object());
    return Value{};
  }));
}

void focusTarget(const ObjectPtr& o) { focus(o); }

void pressButton(const ObjectPtr& o) {
  focus(o);
  rt::ui::postAppEvent(rt::ui::ev::Activate, {}, {}, o);
}

void pickRadio(const ObjectPtr& o) {
  focus(o);
  EnableRadioButton(o);
  rt::ui::postAppEvent(rt::ui::ev::Activate, {}, {}, o);
}

// The value a button shows; read without storing it through its data link.
Value shownValue(const ObjectPtr& o) {
  if (auto d = std::dynamic_pointer_cast<rt::ui::DataWindow>(o)) return d->editBuffer();
  return ask(o, "getData");
}

void toggleCheckBox(const ObjectPtr& o) {
  focus(o);
  send(o, "setData", {Value(!shownValue(o).logical())});
  rt::ui::postAppEvent(rt::ui::ev::Activate, {}, {}, o);
}

void stepThreeState(const ObjectPtr& o) {
  focus(o);
  int next = static_cast<int>(shownValue(o).num()) + 1;
  if (next > 2) next = 0;
  send(o, "setData", {Value(next)});
  rt::ui::postAppEvent(rt::ui::ev::Activate, {}, {}, o);
}

void showTabPage(const ObjectPtr& o) {
  focus(o);
  rt::ui::postAppEvent(rt::ui::ev::TabActivate, {}, {}, o);
}

}  // namespace

SCManager& SCManager::initShortCuts(const WindowPtr& w) {
  if (!w) return *this;
  auto children = w->childList();
  if (!shortCuts_) shortCuts_.emplace();
  for (std::size_t i = 0; i < children.size(); ++i) {
    const WindowPtr& child = children[i];
    if (child->isDerivedFrom("XbpStatic")) {
      // A label hands its key to the control that follows it.
      if (static_cast<int>(ask(child, "type").num()) == 1 && i + 1 < children.size()) {
        if (auto k = createShortCut(child)) addShortCut(*k, children[i + 1], action(focusTarget));
      }
    } else if (child->isDerivedFrom("XbpPushButton")) {
      if (auto k = createShortCut(child)) addShortCut(*k, child, action(pressButton));
    } else if (child->isDerivedFrom("XbpRadioButton")) {
      if (auto k = createShortCut(child)) addShortCut(*k, child, action(pickRadio));
    } else if (child->isDerivedFrom("Xbp3State")) {
      // Before the check box: the runtime's three-state box is a kind of check box.
      if (auto k = createShortCut(child)) addShortCut(*k, child, action(stepThreeState));
    } else if (child->isDerivedFrom("XbpCheckBox")) {
      if (auto k = createShortCut(child)) addShortCut(*k, child, action(toggleCheckBox));
    } else if (child->isDerivedFrom("XbpTabPage")) {
      if (auto k = createShortCut(child)) addShortCut(*k, child, action(showTabPage));
    }
    if (!child->childList().empty()) initShortCuts(child);
  }
  return *this;
}

bool SCManager::addShortCut(int key, ObjectPtr target, Value act) {
  if (!shortCuts_) shortCuts_.emplace();
  shortCuts_->push_back(Entry{key, std::move(target), std::move(act)});
  return true;
}

namespace {

// The tab pages behind which the control lies, outermost first; empty when one of the windows
// around it is hidden for another reason (then bringing pages to the front would not show it).
std::vector<std::shared_ptr<rt::ui::TabPage>> pagesBehind(const ObjectPtr& o) {
  std::vector<std::shared_ptr<rt::ui::TabPage>> pages;
  auto w = std::dynamic_pointer_cast<rt::ui::Window>(o);
  if (!w || !w->isCreated() || !w->visibleOnCreate()) return {};
  for (auto p = w->parent(); p && p != rt::ui::appDesktop(); p = p->parent()) {
    auto page = std::dynamic_pointer_cast<rt::ui::TabPage>(p);
    if (page && page->isMinimized()) pages.insert(pages.begin(), page);
  }
  if (pages.empty() || !pages.front()->isVisible() || !pages.front()->isEnabled()) return {};
  return pages;
}

}  // namespace

bool SCManager::handleShortcut(int key) {
  if (!shortCuts_ || shortCuts_->empty()) return false;
  // The action may post events or even add entries; work on a copy of the one that fires.
  auto fire = [](Entry e) { rt::evalBlock(e.action, rt::Args{Value(e.target)}); };
  for (std::size_t i = 0; i < shortCuts_->size(); ++i) {
    const Entry& e = (*shortCuts_)[i];
    if (e.key != key || !e.target || !isVisible(e.target) || !isEnabled(e.target)) continue;
    fire(e);
    return true;
  }
  // No control the user sees has the key: one on a tab page behind has its page brought to the
  // front first, as that page's own key would (its activation), so the focus never goes where
  // the user cannot see.
  for (std::size_t i = 0; i < shortCuts_->size(); ++i) {
    const Entry& e = (*shortCuts_)[i];
    if (e.key != key || !e.target || !isEnabled(e.target)) continue;
    const auto pages = pagesBehind(e.target);
    if (pages.empty()) continue;
    Entry copy = e;
    for (const auto& page : pages) page->handleEvent(rt::ui::ev::TabActivate, {}, {});
    if (!isVisible(copy.target)) return true;
    fire(copy);
    return true;
  }
  return false;
}

ObjectPtr SCManager::getShortCut(int key) const {
  if (!shortCuts_) return nullptr;
  for (const Entry& e : *shortCuts_)
    if (e.key == key) return e.target;
  return nullptr;
}

void EnableRadioButton(const ObjectPtr& radio) {
  auto w = std::dynamic_pointer_cast<rt::ui::Window>(radio);
  if (!w) return;
  if (auto parent = w->parent()) {
    for (const WindowPtr& sib : parent->childList()) {
      if (sib->isDerivedFrom("XbpRadioButton") && shownValue(sib).logical()) {
        send(sib, "setData", {Value(false)});
        // The choice moved: the radio left holds a changed value too.
        if (sib != w && sib->hasMember("changed")) sib->setMember("changed", Value(true));
        break;
      }
    }
  }
  send(radio, "setData", {Value(true)});
}

}  // namespace sv::dialogs
