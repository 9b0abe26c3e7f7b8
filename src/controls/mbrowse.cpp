/*
 * Shows the rows of one work area as a browse and builds its columns from table fields or from
 * references. The navigation blocks set in the constructor do the moving: those that touch the
 * table select its area through inArea and raise navigating_ meanwhile, so notify can tell the
 * browse's own moves from moves made elsewhere. Editable columns take part in highlighting,
 * clicks, resizing and destruction, which the overrides hand to them after a cast that fails for
 * plain field columns. showWrittenRow works in the other direction: once an entry has stored a
 * value, the lists over the same area read their current row again.
 */
#include "controls/mbrowse.h"

#include "controls/getcol.h"
#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/ui/binding.h"
#include "rt/ui/events.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"

namespace sv::controls {

using rt::Args;
using rt::Text;
using rt::Value;
namespace db = rt::db;

namespace {

// A navigation block: runs f on work area nA selected, then selects the previous area again.
template <class F>
Value inArea(int nA, const std::shared_ptr<int>& navigating, F f) {
  // The count falls in a destructor, so it comes down even when f throws. Left raised, it would
  // make notify ignore all later moves.
  struct Count {
    int& n;
    ~Count() { --n; }
  } count{++*navigating};
  // Declared after the counter and so destroyed before it: the previous area is selected again
  // while the count is still raised.
  db::AreaGuard guard(nA);
  return f(db::areas().current());
}

// The data link of a field column: field y of work area nA in its current record.
rt::BlockPtr fieldLink(int y, int nA) {
  // Only the two numbers are captured and the area is looked up on each call, so the link holds no
  // pointer to a table that may be closed in the meantime.
  return rt::makeBlock([y, nA](Args& a) -> Value {
    db::WorkArea& wa = db::areas().area(nA);
    // A description may name a field the table lacks: the cell stays empty.
    if (!wa.used() || y < 1 || y > wa.fieldCount()) return Value();
    // Without an argument the block reads the field, with one it writes it and answers the value
    // written.
    if (a.count() == 0) return wa.fieldGet(y);
    wa.fieldPut(y, a[0]);
    return a[0];
  });
}

// The data link of an editable column: the reference given. A field reference writes the
// record of its own area; one made while the browse's area was selected writes there.
class CellLink final : public rt::Block {
 public:
  CellLink(rt::RefPtr ref, int nA) : ref_(std::move(ref)), area_(nA) {}
  Value call(Args& a) override {
    if (a.count() == 0) return ref_->get();
    ref_->set(a[0]);
    return a[0];
  }
  int recordArea() const override {
    // 0 stands for the area selected at the time, which may have changed since the column was
    // made, so the area given at construction replaces it. Other answers pass through unchanged.
    const int r = ref_->recordArea();
    return r == 0 ? area_ : r;
  }

 private:
  rt::RefPtr ref_;
  int area_;
};

// A place for a value passed without a reference: the cells show and write it.
class ValueRef final : public rt::Ref {
 public:
  explicit ValueRef(Value v) : v_(std::move(v)) {}
  Value get() const override { return v_; }
  // Replaces the value held here; the variable the caller took it from does not change.
  void set(const Value& v) override { v_ = v; }

 private:
  Value v_;
};

// FIELD_NAME of the screen description row being built (alias "sv"), trailing blanks removed.
Value descriptionFieldName() {
  const int sv = db::areas().byAlias("sv");
  db::WorkArea* wa = sv ? db::areas().find(sv) : nullptr;
  const int pos = wa && wa->used() ? wa->fieldPos("FIELD_NAME") : 0;
  if (pos == 0) {
    // Two failures end here: no area has the alias (sv is 0), or the area is not in use or lacks
    // the field. If the error handler deals with the error the name is NIL, otherwise it is thrown
    // to the caller.
    rt::Error e(sv ? rt::ErrorCode::NoVariable : rt::ErrorCode::Alias,
                sv ? "Field does not exist" : "Alias does not exist", "SV->FIELD_NAME");
    if (rt::lang::handleError(e)) return Value();
    throw e;
  }
  return Value(rt::trim(wa->fieldGet(pos).text()));
}

// One fixed look for both kinds of column: caption, width in characters of the cells' font.
void present(rt::ui::Column& c, int nBreite, const Text& cTitel) {
  c.heading = cTitel;
  c.widthChars = nBreite;
}

constexpr int kRowCursor = 3, kCellCursor = 2;

}  // namespace

MBrowse::MBrowse(rt::ui::WindowPtr parent, rt::ui::WindowPtr owner, rt::ui::Point pos,
                 rt::ui::Size size, rt::ui::PresParams pp, bool visible, int nA)
    : Browse(std::move(parent), std::move(owner), pos, size, std::move(pp), visible) {
  area_ = nA;
  // The blocks capture the shared counter and the area number instead of this, so a block that
  // outlives the browse still works and does not keep the browse alive.
  const std::shared_ptr<int> nav = navigating_;
  skipBlock = Value(rt::makeBlock([nA, nav](Args& a) {
    // A missing count skips 0 records.
    const long n = a.given(0) ? static_cast<long>(a[0].num()) : 0;
    return inArea(nA, nav, [n](db::WorkArea& wa) {
      return Value(static_cast<double>(wa.used() ? wa.skipper(n) : 0));
    });
  }));
  goTopBlock = Value(rt::makeBlock([nA, nav](Args&) {
    return inArea(nA, nav, [](db::WorkArea& wa) {
      wa.goTop();
      return Value();
    });
  }));
  goBottomBlock = Value(rt::makeBlock([nA, nav](Args&) {
    return inArea(nA, nav, [](db::WorkArea& wa) {
      wa.goBottom();
      return Value();
    });
  }));
  phyPosBlock = Value(rt::makeBlock([nA, nav](Args&) {
    return inArea(nA, nav, [](db::WorkArea& wa) { return Value(static_cast<double>(wa.recNo())); });
  }));
  posBlock = Value(rt::makeBlock([nA, nav](Args&) {
    return inArea(nA, nav, [](db::WorkArea& wa) {
      // An empty table stands at the top of the scroll range.
      return Value(wa.lastRec() == 0 ? 0.0 : wa.position());
    });
  }));
  goPosBlock = Value(rt::makeBlock([nA, nav](Args& a) {
    const double n = a.given(0) ? a[0].num() : 0;
    return inArea(nA, nav, [n](db::WorkArea& wa) {
      wa.goPosition(n);
      return Value();
    });
  }));
  // The scroll range is fixed at 0 to 100, however many records the table has; the record number
  // goes out through phyPosBlock instead.
  lastPosBlock = Value(rt::makeBlock([](Args&) { return Value(100); }));
  firstPosBlock = Value(rt::makeBlock([](Args&) { return Value(0); }));
  cellCursor = false;  // the row cursor (3)
}

std::shared_ptr<MBrowse> MBrowse::fromArgs(const Args& a) {
  return std::make_shared<MBrowse>(rt::ui::argWindow(a, 0), rt::ui::argWindow(a, 1),
                                   rt::ui::pointFrom(a[2]), rt::ui::sizeFrom(a[3]),
                                   rt::ui::presParamsFrom(a[4]), rt::ui::argBool(a, 5, true),
                                   rt::ui::argInt(a, 6, 1));
}

const rt::ClassInfo& MBrowse::staticClassInfo() {
  static rt::ClassInfo* info = [] {
    auto* c = new rt::ClassInfo("MBrowse", &Browse::staticClassInfo());
    using B = MBrowse;
    // Reads as 2 or 3. Writing 2 turns the cell cursor on and another number turns it off, so a 1
    // written here reads back as 3.
    c->property<B>("cursorMode", [](B& b) { return b.cellCursor ? kCellCursor : kRowCursor; },
                     [](B& b, const Value& v) { b.cellCursor = v.num() == kCellCursor; });
    c->method<B>("configure", [](B& b, Args&) {
      b.configure();
      return b.self();
    });
    c->method<B>("addColumns", [](B&, Args& a) {
      // An argument that is no browse becomes a null pointer here, which addColumns answers
      // unchanged without making a column.
      auto parent = std::dynamic_pointer_cast<Browse>(rt::ui::argWindow(a, 0));
      return rt::ui::windowValue(addColumns(parent, a[1], rt::ui::argInt(a, 2),
                                            rt::ui::argInt(a, 3), a[4].text(), rt::ui::argInt(a, 5)));
    });
    c->method<B>("addGetColumns", [](B&, Args& a) {
      auto parent = std::dynamic_pointer_cast<Browse>(rt::ui::argWindow(a, 0));
      // A variable passed by reference is written in place, while a plain value gets a place of
      // its own that lives as long as the column's link.
      rt::RefPtr ref = a.isRef(2) ? a.ref(2) : std::make_shared<ValueRef>(a[2]);
      return rt::ui::windowValue(addGetColumns(parent, a[1], ref, rt::ui::argInt(a, 3),
                                               a[4].text(), rt::ui::argInt(a, 5)));
    });
    c->method<B>("notify", [](B& b, Args& a) {
      b.notify(rt::ui::argInt(a, 0), a[1], a[2]);
      return Value();
    });
    return c;
  }();
  return *info;
}

void MBrowse::configure() {
  applyPresParams();
  refreshAll();
}

std::shared_ptr<rt::ui::Browse> MBrowse::addColumns(const std::shared_ptr<Browse>& oParent,
                                                    const Value&, int y, int nBreite,
                                                    const Text& cTitel, int nA) {
  if (!oParent) return oParent;
  auto col = std::make_shared<rt::ui::Column>();
  present(*col, nBreite, cTitel);
  col->dataLink = Value(fieldLink(y, nA));
  oParent->addColumn(col);
  return oParent;
}

std::shared_ptr<rt::ui::Browse> MBrowse::addGetColumns(const std::shared_ptr<Browse>& oParent,
                                                       const Value&, rt::RefPtr cVarR,
                                                       int nBreite, const Text& cTitel, int nA) {
  if (!oParent) return oParent;
  auto col = std::make_shared<XbpGetColumn>(oParent);
  present(*col, nBreite, cTitel);
  // Read before the column is created and added: if this throws, the browse has gained no column
  // and keeps its row cursor.
  col->cargo = descriptionFieldName();
  col->dataLink = Value(rt::BlockPtr(std::make_shared<CellLink>(std::move(cVarR), nA)));
  col->create();
  oParent->addColumn(col);
  // One editable column switches the whole browse; without the cell cursor hiliteRow would never
  // hand a highlight to the column.
  oParent->cellCursor = true;
  return oParent;
}

void MBrowse::notify(int nEvent, const Value& mp1, const Value&) {
  // A count above 0 means the move comes from one of the browse's own blocks. Making it stable
  // then would start new navigation in the middle of the running one.
  if (nEvent != db::kDbNotification || *navigating_ > 0) return;
  if (mp1.isNumber() && static_cast<int>(mp1.num()) == db::kAfterMove) forceStable();
}

bool MBrowse::sourceEmpty() const {
  return inArea(area_, navigating_, [](db::WorkArea& wa) {
           // The end of the table alone does not prove it empty, since the pointer can also stand
           // there in a filled one; bof as well, or no records at all, must confirm it. A closed
           // area counts as empty.
           return Value(!wa.used() || (wa.eof() && (wa.bof() || wa.lastRec() == 0)));
         }).logical();
}

void MBrowse::hiliteRow(int row, bool on) {
  // The column may call back through drawHilite, which goes straight to the base and so does not
  // come round to this method again.
  if (cellCursor)
    if (auto c = std::dynamic_pointer_cast<XbpGetColumn>(getColumn(colPos()))) {
      c->hiliteRow(row, on);
      return;
    }
  Browse::hiliteRow(row, on);
}

void MBrowse::itemMarked(const Value& mp1) {
  // The press reaches the column's cells before the browse moves its cursor there.
  const rt::ui::Point rc = rt::ui::pointFrom(mp1, {0, 0});
  // A row that may not be left keeps the cursor: the click opens nothing.
  if (rowLeave && rc.x >= 1 && rc.x != rowPos() && !mayLeaveRow()) return;
  if (auto c = std::dynamic_pointer_cast<XbpGetColumn>(getColumn(rc.y)); c && rc.x >= 1) {
    // The column gets a point one unit inside the cell's lower left corner, not the real mouse
    // position: a cell at left 100, bottom 40 gives 101, 41.
    const rt::ui::Rect r = cellRect(rc.x, rc.y);
    c->lbDown({r.left + 1, r.bottom + 1});
  }
  Browse::itemMarked(mp1);
}

void MBrowse::resize(rt::ui::Size oldSize, rt::ui::Size newSize) {
  Browse::resize(oldSize, newSize);
  for (int i = 1; i <= colCount(); ++i)
    if (auto c = std::dynamic_pointer_cast<XbpGetColumn>(getColumn(i))) c->resize(oldSize, newSize);
}

void MBrowse::beforeDestroy() {
  // The columns go first, while the browse and its column list are still whole.
  for (int i = 1; i <= colCount(); ++i)
    if (auto c = std::dynamic_pointer_cast<XbpGetColumn>(getColumn(i))) c->destroy();
  Browse::beforeDestroy();
}

void showWrittenRow(const rt::ui::WindowPtr& window, int area) {
  if (!window || area < 0) return;
  // 0 is resolved once, in the outermost call. The recursion passes the resolved number on, so a
  // refresh that selects another area cannot change which lists match.
  const int written = area ? area : db::areas().selected();
  for (const rt::ui::WindowPtr& w : window->childList()) {
    if (!w || !w->isCreated() || w->isDestroyed()) continue;
    if (auto b = std::dynamic_pointer_cast<MBrowse>(w)) {
      // With 4 written, a browse over area 4 reads its row again and one over area 7 is left
      // alone. A browse's own children are not searched.
      if ((b->area() ? b->area() : db::areas().selected()) == written) b->refreshCurrent();
      continue;
    }
    showWrittenRow(w, written);
  }
}

}  // namespace sv::controls
