/*
 * Builds the blocks that tie an edited value to where it is stored: called without arguments a
 * block reads, with one it writes. Text, number and date links work on a place, a reference to a
 * value, and convert between its type and the form being edited. Field links go to a work area
 * instead and look it up at each call. recordArea() tells which area a link depends on.
 */
#include "controls/datalink.h"

#include <string>

#include "controls/recordlock.h"
#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/sys/settings.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"

namespace sv::controls::link {

using rt::Args;
using rt::Value;

namespace {

// Holds the value itself, for a link with no variable behind it. Links given the same pointer
// share the value.
class OwnPlace final : public rt::Ref {
 public:
  explicit OwnPlace(Value v) : v_(std::move(v)) {}
  Value get() const override { return v_; }
  void set(const Value& v) override { v_ = v; }

 private:
  Value v_;
};

// Reads give text formatted by the picture, and text written back is parsed by the same picture. A
// write returns the number stored, not its formatted text.
class NumberLink final : public rt::Block {
 public:
  NumberLink(rt::RefPtr place, rt::Text picture) : place_(std::move(place)), picture_(std::move(picture)) {}
  Value call(Args& a) override {
    if (a.count() == 0) return Value(rt::transform(place_->get(), picture_));
    Value v = a[0].isNumber() ? a[0] : rt::untransform(a[0].text(), picture_, rt::Type::Numeric);
    place_->set(v);
    return v;
  }
  int recordArea() const override { return place_->recordArea(); }

 private:
  rt::RefPtr place_;
  rt::Text picture_;
};

class TextLink final : public rt::Block {
 public:
  explicit TextLink(rt::RefPtr place) : place_(std::move(place)) {}
  Value call(Args& a) override {
    if (a.count() == 0) return place_->get();
    Value v = a[0];
    // Read before the store, since the old length sets the padding: "abc" over a text of 10 gets 7
    // blanks. A longer text is stored uncut and its length is the measure next time.
    const Value old = place_->get();
    if (v.isText() && old.isText() && v.text().size() < old.text().size())
      v = Value(rt::padR(v, static_cast<long>(old.text().size())));
    place_->set(v);
    return v;
  }
  int recordArea() const override { return place_->recordArea(); }

 private:
  rt::RefPtr place_;
};

// Reads give the date as text; a write takes a date as it is or converts text, so the place
// receives a date either way.
class DateLink final : public rt::Block {
 public:
  explicit DateLink(rt::RefPtr place) : place_(std::move(place)) {}
  Value call(Args& a) override {
    if (a.count() == 0) return Value(rt::dToC(place_->get().date()));
    Value v = a[0].isDate() ? a[0] : Value(rt::cToD(a[0].text()));
    place_->set(v);
    return v;
  }
  int recordArea() const override { return place_->recordArea(); }

 private:
  rt::RefPtr place_;
};

class FieldLink final : public rt::Block {
 public:
  FieldLink(Value area, int pos, FieldMode mode) : area_(std::move(area)), pos_(pos), mode_(mode) {}

  Value call(Args& a) override {
    // Resolved anew each time, so an alias is still found after its table was reopened in another
    // area.
    const int n = areaOf(area_);
    if (n <= 0 || !rt::db::areas().area(n).used()) {
      // Reading without a table gives NIL, but a write raises an error, as the input would
      // otherwise be lost unnoticed.
      if (a.count() == 0) return Value();
      throw rt::Error(rt::ErrorCode::Workarea, "no table in use for field " + std::to_string(pos_),
                      "FieldPut", {area_});
    }
    // current() below means this area only because the guard has selected it.
    rt::db::AreaGuard guard(n);
    rt::db::WorkArea& wa = rt::db::areas().current();
    // The field is found by its name in the area, as the position names it now.
    const int pos = wa.fieldPos(wa.fieldName(pos_));
    // A name that is not found falls back to the position given at construction.
    if (a.count() == 0) return wa.fieldGet(pos > 0 ? pos : pos_);
    Value v = a[0];
    if (mode_ == FieldMode::Upper && v.isText()) v = Value(rt::upper(v.text()));
    if (mode_ == FieldMode::LockFirst) {
      // The store waits for the lock; without it (no further attempt wanted) nothing is written,
      // so a memo never overwrites another workstation's record under its lock.
      RecordLock lock(n);
      // Exclusive use needs no record lock. When the write is dropped the caller gets the field's
      // present content, not its own input, and can tell that nothing was stored.
      if (lock.refused() || (!rt::sys::exclusive() && !wa.isLocked(wa.recNo())))
        return wa.fieldGet(pos > 0 ? pos : pos_);
      wa.fieldPut(pos > 0 ? pos : pos_, v);
      lock.release();
      return v;
    }
    wa.fieldPut(pos > 0 ? pos : pos_, v);
    return v;
  }
  int recordArea() const override {
    const int n = areaOf(area_);
    // No area is reported as -1 here, whereas areaOf() uses 0 for an unusable number.
    return n > 0 ? n : -1;
  }

 private:
  Value area_;
  int pos_;
  FieldMode mode_;
};

}  // namespace

rt::RefPtr ownPlace(const Value& initial) { return std::make_shared<OwnPlace>(initial); }

rt::BlockPtr reference(rt::RefPtr place) { return rt::refBlock(std::move(place)); }

rt::BlockPtr text(rt::RefPtr place) { return std::make_shared<TextLink>(std::move(place)); }

rt::BlockPtr number(rt::RefPtr place, rt::Text picture) {
  return std::make_shared<NumberLink>(std::move(place), std::move(picture));
}

rt::BlockPtr date(rt::RefPtr place) { return std::make_shared<DateLink>(std::move(place)); }

// The area may be a number or an alias, and its table need not be open until the block is called.
rt::BlockPtr field(Value area, int pos, FieldMode mode) {
  return std::make_shared<FieldLink>(std::move(area), pos, mode);
}

rt::BlockPtr element(rt::ArrayPtr array, std::size_t index) {
  return rt::refBlock(rt::lang::elementRef(array, index));
}

// Numbers are cut to whole ones before the range test: 3.7 gives 3, while 0.5 and anything above
// kMaxArea give 0.
int areaOf(const Value& area) {
  if (area.isNumber()) {
    const int n = static_cast<int>(area.num());
    return n > 0 && n <= rt::db::WorkAreas::kMaxArea ? n : 0;
  }
  if (area.isText()) return rt::db::areas().byAlias(rt::trim(area.text()).bytes());
  return 0;
}

}  // namespace sv::controls::link
