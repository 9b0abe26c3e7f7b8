#pragma once
// Index keys of the common forms, made from the record bytes without the language: a field,
// Upper/Lower of a text field, DToS of a date field, Str/StrZero of a whole-number field with a
// width, Left/SubStr of a text field with fixed numbers, and concatenations of these with "+".
// The bytes are exactly those the key text gives when it is evaluated; a record whose field bytes
// are not in the form the shortcut knows (a number with leading zeros, more digits than a double
// holds) answers false and is left to the evaluator.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rt/db/record.h"

namespace rt::db {

class KeyPlan {
 public:
  // Null when the text is not one of the forms above over fields of the layout.
  static std::unique_ptr<KeyPlan> fromText(std::string_view keyText, const Layout& layout);
  // The key bytes of a record (deletion flag first), appended to out; false (out unchanged) when
  // the record must go through the evaluator.
  bool append(const char* record, std::string& out) const;
  int size() const { return size_; }

 private:
  enum class Op { Copy, Upper, Lower, Date, Str, StrZero };
  struct Part {
    Op op;
    int offset, len;  // within the record
    int width;        // Str/StrZero: the width of the result
  };
  std::vector<Part> parts_;
  int size_ = 0;
};

}  // namespace rt::db
