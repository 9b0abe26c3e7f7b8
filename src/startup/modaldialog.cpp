/*
 * Shows a modal dialog that either picks an order number or shows and edits a text file, and
 * returns the resulting text. The width decides: from 600 scaled units on it is a memo over the
 * file named by cString, below that a list of orders with an entry line. A local text, result, is
 * bound to the entry line or memo and also set by the key handling; the dialog's own event loop
 * runs until a close event has been dispatched. The blocks given to the controls refer to local
 * variables, so they are detached before the function returns. F1 is the same dialog without a
 * result.
 */
#include "startup/modaldialog.h"

#include <string>
#include <vector>

#include "dialogs/ozdialogv.h"
#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/sys/files.h"
#include "rt/ui/controls.h"
#include "rt/ui/errors.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"
#include "startup/hilitesle.h"
#include "startup/modalfen.h"
#include "startup/texthelpers.h"
#include "dialogs/scale.h"

namespace sv::startup {

using rt::Args;
using rt::Text;
using rt::Value;
using rt::ui::Point;
using rt::ui::Size;
using rt::ui::WindowPtr;
namespace key = rt::ui::key;
namespace ev = rt::ui::ev;

namespace {

// Empty until setNotesPrinter is called; the dialog tests for that before it prints.
std::function<void(const Text&)>& notesPrinter() {
  static std::function<void(const Text&)> print;
  return print;
}

const Text kTitleSuffix = "   Ende=<ESC>, Druck=<ALT-D>, Speichern=<ALT-W>";
// Used in two ways: as a span of numbers in rangeList and as a count of records in lastOrders.
constexpr int kLastOrders = 30;

// [x]: the integer part of x times the screen scale (desktop width / 800).
struct Scale {
  double nV;
  // Fractions are cut off: at a scale of 1.5, 333 becomes 499. A caller's width is compared with
  // such values, once for equality, so it has to be scaled and cut off in the same way.
  int operator()(double x) const { return static_cast<int>(x * nV); }
};

// Gives an empty text for a field that is missing or not of type text, so the lists work with
// tables that lack some of the fields.
Text field(rt::db::WorkArea& wa, const char* name, bool trimmed = true) {
  const int pos = wa.fieldPos(name);
  if (pos == 0) return {};
  const Value v = wa.fieldGet(pos);
  if (!v.isText()) return {};
  return trimmed ? rt::rTrim(v.text()) : v.text();
}

bool isBlank(const Text& t) { return rt::trim(t).empty(); }

// Six characters wide, 0 if the table has no such field. lastOrders compares the first character
// and Modaldialog reads the first six back as a number, so the width must stay the same in all
// three.
Text orderText(rt::db::WorkArea& wa) {
  const int pos = wa.fieldPos("auftrnr");
  return StrX(pos > 0 ? wa.fieldGet(pos) : Value(0), 6, 0);
}

// Builds "120345 - Name, Vorname". An empty part still gets its comma; beforeDash later relies on
// the dash after the number.
Text entry(rt::db::WorkArea& wa, std::initializer_list<Text> parts) {
  Text out = orderText(wa) + Text(" - ");
  bool first = true;
  for (const Text& p : parts) {
    if (!first) out += Text(", ");
    out += p;
    first = false;
  }
  return out;
}

// Orders from the initial number on, in the controlling index, while below that number plus 30.
std::vector<Text> rangeList(rt::db::WorkArea& wa, const Text& initial) {
  std::vector<Text> items;
  const double from = rt::val(initial).num();
  // A soft seek: if the number itself does not exist, the next higher one is the start.
  wa.seek(Value(initial), true);
  const int pos = wa.fieldPos("auftrnr");
  while (!wa.eof() && pos > 0) {
    const double nr = wa.fieldGet(pos).num();
    // From 120000 the list ends at 120029 at the latest. The limit is on the number and not on the
    // count, so gaps make the list shorter.
    if (nr < from || nr >= from + kLastOrders) break;
    items.push_back(entry(wa, {field(wa, "name"), field(wa, "vorname")}));
    wa.skip(1);
  }
  return items;
}

// The last 30 orders of the initial number's block, newest first.
std::vector<Text> lastOrders(rt::db::WorkArea& wa, const Text& initial) {
  std::vector<Text> items;
  // Without an index the records come in the order they were appended, so going backwards from the
  // bottom gives the newest first. The caller sets the index again.
  wa.ordSetFocus(0);
  wa.goBottom();
  // The block is the first of six characters: "120345" belongs to block "1", while 1234 is padded
  // to "  1234" and falls into the block of numbers below 100000, which begin with a blank.
  const Text block = rt::left(rt::padL(Value(initial), 6), 1);
  for (int counted = 0;;) {
    // A blank initial number switches the filter off.
    if (!isBlank(initial) && rt::left(orderText(wa), 1) != block) {
      // another number block: neither listed nor counted
    } else {
      // The first filled source wins: the name, then the contact's name, then gkz or schladr if
      // the table has them. A record with none of these is not listed but still counts towards the
      // 30.
      if (!isBlank(field(wa, "name")))
        items.push_back(entry(wa, {field(wa, "name"), field(wa, "vorname"), field(wa, "strasse")}));
      else if (!isBlank(field(wa, "ansp_name")))
        items.push_back(entry(wa, {field(wa, "ansp_name"), field(wa, "ansp_vname"), field(wa, "ansp_str")}));
      else if (wa.fieldPos("gkz") > 0)
        items.push_back(entry(wa, {field(wa, "gkz", false)}));
      else if (wa.fieldPos("schladr") > 0)
        items.push_back(entry(wa, {field(wa, "schladr", false)}));
      if (++counted == kLastOrders) break;
    }
    if (wa.eof() && wa.lastRec() == 0) break;  // the blank record of an empty table
    wa.skip(-1);
    if (wa.bof()) break;
  }
  return items;
}

// The entry line's text up to the first "-", without leading blanks.
Text beforeDash(const Text& item) {
  // "120345 - Name" gives "120345 " with its trailing blank, which the final trim removes. A text
  // without a dash is taken whole.
  const long dash = rt::at("-", item);
  return rt::lTrim(dash > 0 ? rt::left(item, dash - 1) : item);
}

}  // namespace

// In text mode cString is a file name and the return value is the memo's text; otherwise it is the
// initial order number and the return value is the chosen or typed entry. Trailing blanks are cut
// off in both cases.
Text Modaldialog(const Text& cString, const Text& cTitle, const Value& oDlg1, int nXsize, int nYsize) {
  const Scale s{sv::dialogs::desktopScale()};
  const WindowPtr focusBefore = rt::ui::appFocus();
  const bool textMode = nXsize >= s(600);
  Text title = cTitle;
  if (rt::left(cTitle, 9) == Text("Bedienung")) title += kTitleSuffix;

  WindowPtr over = oDlg1.as<rt::ui::Window>();
  if (!over) over = rt::ui::appDesktop();
  const Size os = over->currentSize();
  sv::dialogs::OZDialog::Init init;
  init.parent = rt::ui::appDesktop();
  // A drawing area carries its dialog in cargo, as is done for da below, so a drawing area passed
  // as oDlg1 leads to the dialog that is to own this one.
  init.owner = over->cargo.as<rt::ui::Window>();
  // Centred, but moved by half of s(20): at scale 1, a 400 x 300 dialog over an area of 800 x 600
  // is placed at 200, 160.
  init.pos = Point{(os.w - nXsize) / 2, (os.h - nYsize + s(20)) / 2};
  init.size = Size{nXsize, nYsize};
  init.visible = false;
  auto dlg = sv::dialogs::OZDialog::make(std::move(init));
  dlg->setTitle(title);
  dlg->taskList = true;
  dlg->minButton = false;
  dlg->maxButton = false;
  dlg->create();
  const auto& da = dlg->drawingArea();
  da->cargo = Value(dlg);
  const Size as = da->currentSize();
  const int w = as.w, h = as.h;

  // The result text: the entry line and the memo are bound to it.
  Text result = cString;
  // Called without an argument the block reads the text, with one it stores it. It holds a
  // reference to result, so no control may keep it after this function returns.
  auto resultLink = Value(rt::makeBlock([&result](Args& a) -> Value {
    if (a.count() == 0) return Value(rt::rTrim(result));
    result = a[0].text();
    return a[0];
  }));

  std::shared_ptr<rt::ui::ListBox> list;
  std::shared_ptr<rt::ui::Sle> line;
  std::shared_ptr<rt::ui::Mle> memo;

  if (!textMode) {
    auto label = rt::ui::make<rt::ui::Static>(da, nullptr, Point{s(12), h - s(20)}, Size{w - s(20), s(20)});
    label->setCaption(Value("Die letzten 30 Aufträge:"));
    label->create();
    list = rt::ui::make<rt::ui::ListBox>(da, nullptr, Point{s(12), s(84)}, Size{w - s(20), h - s(100)});
    list->create();

    std::vector<Text> items;
    // The orders are expected in area 1; if no table is open there, the list stays empty and the
    // entry line shows cString.
    rt::db::WorkArea& wa = rt::db::areas().area(1);
    if (wa.used()) {
      // The scan moves the order table; dialogs bound to it must not follow.
      wa.suspendNotifications();
      const std::uint32_t recno = wa.recNo();
      try {
        // Exactly this width asks for the range from the initial number on; any other width in
        // list mode gets the latest orders.
        if (nXsize == s(333)) {
          items = rangeList(wa, cString);
        } else {
          items = lastOrders(wa, cString);
          // The first item is the newest order, so "120345" at the top proposes 120346 as the next
          // number. A title containing "Verst" gets six blanks instead, and without a number in
          // cString the text stays as passed.
          if (rt::val(cString).num() > 0 && !items.empty())
            result = rt::at("Verst", cTitle) > 0
                         ? Text("      ")
                         : StrX(Value(rt::val(rt::left(items.front(), 6)).num() + 1), 6, 0);
          if (wa.ordCount() > 0) wa.ordSetFocus(1);
        }
      } catch (...) {
        // The record pointer and the notifications are put back before the error goes on, and the
        // dialog, not yet shown, is removed.
        wa.goTo(recno);
        wa.resumeNotifications();
        dlg->destroy();
        throw;
      }
      wa.goTo(recno);
      wa.resumeNotifications();
    }
    for (const Text& t : items) list->addItem(t);
    if (!items.empty()) list->setMarked({1});

    line = rt::ui::make<rt::ui::Sle>(da, nullptr, Point{s(12), s(48)}, Size{w - s(20), s(24)});
    line->tabStop = true;
    line->setSlot("setInputFocus", Value(rt::makeBlock([](Args& a) {
      HiliteSle(a[2].object());
      return Value();
    })));
    line->setSlot("killInputFocus", Value(rt::makeBlock([](Args& a) {
      DeHiliteSle(a[2].object());
      return Value();
    })));
    line->dataLink = resultLink;
    line->create();
    // Comes after the orders were read, so that the line opens with the proposed number if there
    // is one.
    line->setData();
  } else {
    try {
      result = rt::sys::readTextFile(cString);
    } catch (const rt::Error&) {
      result = Text();  // a missing or unreadable file shows as an empty text
    }
    memo = rt::ui::make<rt::ui::Mle>(da, nullptr, Point{s(30), s(40)}, Size{nXsize - s(60), nYsize - s(70)});
    memo->setColorBG(Value(rt::ui::color::SysEntryBg));
    memo->wordWrap = true;
    memo->horizScroll = rt::left(rt::upper(cString), 8) == Text("C:\\KOVA\\");
    memo->dataLink = resultLink;
    memo->create();
    memo->setData(Value(result));
  }

  auto ok = rt::ui::make<rt::ui::PushButton>(da, nullptr, Point{(w - s(72)) / 2, s(12)}, Size{s(72), s(24)});
  ok->setCaption(Value("OK"));
  ok->tabStop = true;
  // Enter in the list and its item-selected event both reach the button: the dialog closes once,
  // so no second close event is left to end the caller's loop.
  bool closing = false;
  auto close = [&closing] {
    if (closing) return;
    closing = true;
    rt::ui::postAppEvent(ev::Close);
  };
  // Below this width the button takes over what is in the entry line at the moment it is pressed.
  const bool takesLine = nXsize < s(450);
  ok->setSlot("activate", Value(rt::makeBlock([&, takesLine](Args&) -> Value {
    if (takesLine && line) result = rt::lTrim(line->text());
    close();
    return {};
  })));
  ok->create();

  dlg->setModalState(rt::ui::modal::Application);
  dlg->show();
  over->invalidateRect();
  if (line)
    rt::ui::setAppFocus(line);
  else
    rt::ui::setAppFocus(memo);

  // Enter and a selection in the list go through the button, so they end in the same activate
  // block as a click.
  auto activateOk = [&ok] { rt::ui::postAppEvent(ev::Activate, {}, {}, ok); };
  // Each event is handled here first and then dispatched, unless passOn was cleared; the loop ends
  // only after the close event itself has been dispatched.
  for (;;) {
    rt::ui::AppEventRecord e = rt::ui::appEvent();
    const rt::ObjectPtr obj = e.obj;
    const bool inLine = line && obj == line;
    const bool inList = list && obj == list;
    const bool inMemo = memo && obj == memo;
    bool passOn = true;
    if (e.event == ev::ItemSelected && inList) {
      const auto marked = list->marked();
      if (!marked.empty()) line->setData(Value(beforeDash(list->getItem(marked.front()))));
      result = rt::lTrim(line->text());
      activateOk();
    } else if (e.event == ev::ItemMarked && inList) {
      // Moving through the list only copies the number into the entry line; the dialog stays open.
      const auto marked = list->marked();
      if (!marked.empty()) line->setData(Value(beforeDash(list->getItem(marked.front()))));
    } else if (e.event == ev::Keyboard) {
      const int k = static_cast<int>(e.mp1.num());
      // Esc in the entry line discards the entry, so the caller gets an empty text. Esc anywhere
      // else closes the dialog and leaves the result as it is.
      if (k == key::Esc && inLine) {
        line->setData(Value(" "));
        result = Text();
        close();
      } else if (k == key::Esc) {
        close();
      } else if (k == key::Enter && obj && std::dynamic_pointer_cast<rt::ui::PushButton>(obj)) {
        rt::ui::postAppEvent(ev::Activate, {}, {}, obj);
      } else if (k == key::Enter && (inLine || inList)) {
        result = rt::lTrim(line->text());
        activateOk();
      } else if (k == key::F10 && (inLine || inList)) {
        // F10 takes the line over itself, because it closes directly and does not pass through the
        // button.
        result = rt::lTrim(line->text());
        close();
      } else if (k == key::F10) {
        close();
      } else if ((k == key::Down || k == key::Up) && inLine) {
        rt::ui::setAppFocus(list);
      } else if (k == key::alt('w') && inMemo) {
        // Saving does not close the dialog: the text goes to the file cString, and a failure is
        // shown in a notice while the memo keeps its contents.
        result = memo->editBuffer().text();
        try {
          rt::sys::writeTextFile(cString, result);
        } catch (const rt::Error& err) {
          const Text notice =
              Text("Die Datei ") + cString + Text(" ;konnte nicht gespeichert werden. ;") + rt::ui::errorWhy(err);
          ModalFen(Value(notice), Value(), Value(da), Value(s(400)), Value(s(200)));
        }
      } else if (k == key::alt('d') && inMemo) {
        if (notesPrinter()) {
          // A failed print has been reported by the error handler; the dialog stays open.
          try {
            notesPrinter()(memo->editBuffer().text());
          } catch (rt::Error& err) {
            rt::lang::handleError(err);
          }
        }
      } else if (k >= 32 && k <= 255 && inList) {
        // Typing in the list starts a new entry; the list does not look for the letter itself.
        rt::ui::setAppFocus(line);
        // The old entry is cleared first, then the key is posted again with the entry line as its
        // target. The list does not get it, since passOn is cleared.
        line->setData(Value(""));
        rt::ui::postAppEvent(ev::Keyboard, Value(k), {}, line);
        passOn = false;
      }
    }
    // The memo is read before the close event is dispatched, since it may be gone afterwards; if
    // it still exists after the loop, it is read once more there.
    if (e.event == ev::Close && memo && !memo->isDestroyed()) result = memo->editBuffer().text();
    if (passOn) rt::ui::dispatchAppEvent(e);
    if (e.event == ev::Close) break;
  }

  if (memo && !memo->isDestroyed()) result = memo->editBuffer().text();
  dlg->setModalState(rt::ui::modal::None);
  dlg->destroy();
  // The blocks refer to this frame.
  ok->setSlot("activate", Value());
  if (line) line->dataLink = Value();
  if (memo) memo->dataLink = Value();
  // The window that had the focus may have been destroyed while the dialog was open, so it is
  // checked before it gets the focus back.
  if (focusBefore && focusBefore->isCreated() && !focusBefore->isDestroyed()) rt::ui::setAppFocus(focusBefore);
  return rt::rTrim(result);
}

void F1(const Text& cDatei, const Text& cTitle, const Value& oDlg1, int nXsize, int nYsize) {
  Modaldialog(cDatei, cTitle, oDlg1, nXsize, nYsize);
}

// Replaces the previous printer; an empty function makes Alt-D in the memo do nothing.
void setNotesPrinter(std::function<void(const Text&)> print) { notesPrinter() = std::move(print); }

void registerModaldialog() {
  // Sizes from program texts arrive as numbers with possible fractions; these are cut off, as in
  // Scale.
  auto size = [](const Value& v) { return static_cast<int>(v.num()); };
  rt::lang::registerFunction("Modaldialog", [size](Args& a) {
    return Value(Modaldialog(a[0].text(), a[1].text(), a[2], size(a[3]), size(a[4])));
  });
  rt::lang::registerFunction("F1", [size](Args& a) {
    F1(a[0].text(), a[1].text(), a[2], size(a[3]), size(a[4]));
    return Value();
  });
}

}  // namespace sv::startup
