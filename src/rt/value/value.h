#pragma once
// The runtime's values: NIL, text, number, date, logical, array (shared by reference), code block
// and object. Numbers carry the display width and decimals that the runtime keeps with them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/value/text.h"

namespace rt {

class Value;
class Object;
class Block;
class Args;
using Array = std::vector<Value>;
using ArrayPtr = std::shared_ptr<Array>;
using BlockPtr = std::shared_ptr<Block>;
using ObjectPtr = std::shared_ptr<Object>;

// Day number of a date (days since 1 Jan 4713 BC, the usual Julian day); 0 is the empty date.
struct Date {
  std::int32_t jd = 0;
  // The calendar the runtime supports: 01.01.0001 to 31.12.9999. Arithmetic that leaves it gives
  // the empty date.
  static constexpr std::int32_t kFirst = 1721426, kLast = 5373484;
  bool empty() const { return jd == 0; }
  bool inCalendar() const { return jd >= kFirst && jd <= kLast; }
  friend bool operator==(Date, Date) = default;
  friend auto operator<=>(Date, Date) = default;
};

enum class Type : std::uint8_t { Nil, Character, Numeric, Date, Logical, Array, Block, Object };

class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}
  Value(Text t);
  Value(const char* utf8) : Value(Text(utf8)) {}
  Value(double n) : type_(Type::Numeric), num_(n) {}
  Value(int n) : type_(Type::Numeric), num_(n) {}
  Value(long n) : type_(Type::Numeric), num_(static_cast<double>(n)) {}
  Value(long long n) : type_(Type::Numeric), num_(static_cast<double>(n)) {}
  Value(unsigned n) : type_(Type::Numeric), num_(n) {}
  Value(unsigned long n) : type_(Type::Numeric), num_(static_cast<double>(n)) {}
  Value(Date d) : type_(Type::Date), date_(d) {}
  Value(bool b) : type_(Type::Logical), bool_(b) {}
  Value(ArrayPtr a) : type_(a ? Type::Array : Type::Nil), arr_(std::move(a)) {}
  Value(BlockPtr b) : type_(b ? Type::Block : Type::Nil), blk_(std::move(b)) {}
  Value(ObjectPtr o);
  template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
  Value(std::shared_ptr<T> o) : Value(ObjectPtr(std::move(o))) {}

  // A number with the width and decimals it shows with (a field's, or a Str() argument's).
  static Value number(double n, int width, int dec) {
    Value v(n);
    v.width_ = static_cast<std::int16_t>(width);
    v.dec_ = static_cast<std::int16_t>(dec);
    return v;
  }
  // Arrays made here are known to collectArrayCycles().
  static Value array(Array items = {});
  static Value bytes(std::string b) { return Value(Text::fromBytes(std::move(b))); }

  Type type() const { return type_; }
  // The runtime's type letter: U C N D L A B O.
  char typeLetter() const;
  bool isNil() const { return type_ == Type::Nil; }
  bool isText() const { return type_ == Type::Character; }
  bool isNumber() const { return type_ == Type::Numeric; }
  bool isDate() const { return type_ == Type::Date; }
  bool isLogical() const { return type_ == Type::Logical; }
  bool isArray() const { return type_ == Type::Array; }
  bool isBlock() const { return type_ == Type::Block; }
  bool isObject() const { return type_ == Type::Object; }

  // Accessors answer the empty value of their type when the value is of another type.
  const Text& text() const;
  double num() const { return type_ == Type::Numeric ? num_ : 0.0; }
  // Width -1 / decimals -1: not known; Str() then applies the default rule.
  int width() const { return width_; }
  int dec() const { return dec_; }
  Value& setWidth(int w, int d) {
    width_ = static_cast<std::int16_t>(w);
    dec_ = static_cast<std::int16_t>(d);
    return *this;
  }
  Date date() const { return type_ == Type::Date ? date_ : Date{}; }
  bool logical() const { return type_ == Type::Logical && bool_; }
  const ArrayPtr& arrayPtr() const;
  Array& arr() const;  // throws rt::Error when not an array
  const BlockPtr& block() const;
  const ObjectPtr& object() const;
  template <class T>
  std::shared_ptr<T> as() const {
    return type_ == Type::Object ? std::dynamic_pointer_cast<T>(object()) : nullptr;
  }

  // Same type and value; arrays, blocks and objects by identity. Texts exactly (the runtime's ==).
  bool exactlyEquals(const Value& o) const;

  // For messages and debugging: a short readable form (UTF-8).
  std::string debugString() const;

 private:
  Type type_ = Type::Nil;
  std::int16_t width_ = -1, dec_ = -1;
  bool bool_ = false;
  double num_ = 0.0;
  Date date_{};
  Text text_;
  // A long text's bytes are shared by the copies of its value: a value is copied wherever it is
  // passed or kept, and a text may hold 64 MB. Nothing writes through a value, so sharing is safe.
  std::shared_ptr<const Text> longText_;
  ArrayPtr arr_;
  BlockPtr blk_;
  ObjectPtr obj_;
};

// A place that can be read and written: a variable, field, member or array element passed with @.
// Arrays that only hold each other (an array that holds itself: a := {1}, AAdd(a, a)) can never be
// freed by counting references. This frees them: every array made by Value::array that no one but
// such arrays holds is emptied. Elements, blocks and objects outside are never touched; an array
// held from anywhere else (a variable, a block, an object, a C++ copy) is kept with everything it
// reaches. It reads every array, so call it only where no other thread runs program texts (the
// language calls it when the variables are reset and at exit). Answers how many were freed.
std::size_t collectArrayCycles();

class Ref {
 public:
  virtual ~Ref() = default;
  virtual Value get() const = 0;
  virtual void set(const Value& v) = 0;
  // The work area whose current record set() writes: 0 the area selected at the time of the
  // write, n > 0 work area n, -1 no record (a variable, member or array element). Edit fields
  // lock that record for the write in shared use.
  virtual int recordArea() const { return -1; }
};
using RefPtr = std::shared_ptr<Ref>;

// Arguments of a call. count() is the runtime's PCount(): the number of arguments written, so
// f(a,,c) has 3 and the second is NIL; arguments beyond the count read as NIL.
class Args {
 public:
  Args() = default;
  Args(std::initializer_list<Value> v) : values_(v), refs_(v.size()) {}
  explicit Args(std::vector<Value> v) : values_(std::move(v)), refs_(values_.size()) {}

  std::size_t count() const { return values_.size(); }
  const Value& operator[](std::size_t i) const;
  const Value& at(std::size_t i) const { return (*this)[i]; }
  bool given(std::size_t i) const { return i < values_.size() && !values_[i].isNil(); }
  void push(Value v, RefPtr ref = nullptr) {
    values_.push_back(std::move(v));
    refs_.push_back(std::move(ref));
  }
  bool isRef(std::size_t i) const { return i < refs_.size() && refs_[i] != nullptr; }
  const RefPtr& ref(std::size_t i) const;
  // Writes back through a by-reference argument (and updates the local copy); no-op otherwise.
  void assign(std::size_t i, const Value& v);
  const std::vector<Value>& values() const { return values_; }

 private:
  std::vector<Value> values_;
  std::vector<RefPtr> refs_;
};

// A code block: compiled from "{|a, b| ...}" by the language layer, or made from C++.
class Block {
 public:
  virtual ~Block() = default;
  virtual Value call(Args& args) = 0;
  Value operator()(Args args) { return call(args); }
  Value operator()() {
    Args a;
    return call(a);
  }
  // The source text of a compiled block, empty for a native one.
  virtual Text source() const { return {}; }
  // For a data link: the work area whose current record a store through the block writes, as
  // Ref::recordArea (-1: none or not known).
  virtual int recordArea() const { return -1; }
};

class NativeBlock final : public Block {
 public:
  using Fn = std::function<Value(Args&)>;
  explicit NativeBlock(Fn f) : f_(std::move(f)) {}
  Value call(Args& a) override { return f_(a); }

 private:
  Fn f_;
};
inline BlockPtr makeBlock(NativeBlock::Fn f) { return std::make_shared<NativeBlock>(std::move(f)); }

// A data link over a place: called without an argument it reads the place, with one it stores the
// argument there and answers it (a NIL argument is a store). Its recordArea is the place's.
class RefBlock final : public Block {
 public:
  explicit RefBlock(RefPtr ref) : ref_(std::move(ref)) {}
  Value call(Args& a) override {
    if (a.count() == 0) return ref_->get();
    ref_->set(a[0]);
    return a[0];
  }
  int recordArea() const override { return ref_->recordArea(); }
  const RefPtr& ref() const { return ref_; }

 private:
  RefPtr ref_;
};
inline BlockPtr refBlock(RefPtr ref) { return std::make_shared<RefBlock>(std::move(ref)); }

// Evaluates a value as the runtime's Eval does: a block is called, anything else is returned.
Value evalBlock(const Value& v, Args args = {});

// ASCII case-insensitive name comparison (runtime names are ASCII).
bool namesEqual(std::string_view a, std::string_view b);
struct NameLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

}  // namespace rt
