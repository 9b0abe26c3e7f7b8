#pragma once
// The data links of the bound controls: code blocks that, called without an argument, answer the
// value to show and, called with one, store it (a NIL argument is a store too). Each link tells
// through recordArea which work area's current record a store writes.
#include <cstddef>

#include "rt/value/value.h"

namespace sv::controls::link {

// A place of the control's own, for a builder that passed a plain value instead of a reference.
rt::RefPtr ownPlace(const rt::Value& initial);

// The referenced value as it is.
rt::BlockPtr reference(rt::RefPtr place);
// A text shown as it is; a shorter text stored is padded with blanks to the width the place held,
// so typing over a variable's padding keeps the variable's width.
rt::BlockPtr text(rt::RefPtr place);
// A number shown as Transform(value, picture) and read back through the same picture with the
// national signs, so that what is stored is exactly what was shown ("1.234,50" is 1234.5).
rt::BlockPtr number(rt::RefPtr place, rt::Text picture);
// A date shown as DToC and read back with CToD.
rt::BlockPtr date(rt::RefPtr place);

enum class FieldMode {
  Plain,
  Upper,      // texts are stored upper-cased
  LockFirst,  // stores only while the record lock is held, waiting for it as Satzsp does
};
// Field number pos of work area area (a number or an alias), resolved anew on every call in that
// area; the selected area is the same afterwards. An area without a table reads as NIL; a store
// there raises the runtime's error.
rt::BlockPtr field(rt::Value area, int pos, FieldMode mode = FieldMode::Plain);
// Element index (1-based) of an array.
rt::BlockPtr element(rt::ArrayPtr array, std::size_t index);

// The work area a number or alias stands for now; 0 when none.
int areaOf(const rt::Value& area);

}  // namespace sv::controls::link
