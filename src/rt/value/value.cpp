/*
 * Implements the value type's checked access, comparison and text form, together with argument
 * lists, name comparison and by-name access to objects. A type tag decides which field of a value
 * counts, and nearly every accessor tests it and answers a static empty on a mismatch; arr()
 * throws instead. Arrays built by Value::array are also entered in a locked registry of weak
 * references, which collectArrayCycles later walks to empty those that only other arrays hold.
 * Object calls search the class and then its parents, methods before members.
 */
#include "rt/value/value.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "rt/value/error.h"
#include "rt/value/object.h"

namespace rt {

namespace {
// Accessors answer by reference, so a mismatch needs something to refer to that outlives the call.
const Text kEmptyText;
const ArrayPtr kNoArray;
const BlockPtr kNoBlock;
const ObjectPtr kNoObject;
const Value kNil;
}  // namespace

// The tag is declared before obj_ and so initialised first: o is tested before it is moved from. A
// null pointer becomes NIL.
Value::Value(ObjectPtr o) : type_(o ? Type::Object : Type::Nil), obj_(std::move(o)) {}

namespace {
// Every array made by Value::array, as weak references; dead entries are dropped as it grows.
// Never destroyed, so the collection at exit may still use it.
struct ArrayRegistry {
  std::mutex m;
  std::vector<std::weak_ptr<Array>> arrays;
  std::size_t pruneAt = 1024;
};
ArrayRegistry& arrayRegistry() {
  static auto* r = new ArrayRegistry;
  return *r;
}
}  // namespace

Value Value::array(Array items) {
  auto a = std::make_shared<Array>(std::move(items));
  ArrayRegistry& r = arrayRegistry();
  std::lock_guard lock(r.m);
  if (r.arrays.size() >= r.pruneAt) {
    std::erase_if(r.arrays, [](const std::weak_ptr<Array>& w) { return w.expired(); });
    // Doubling keeps the sweeps rare as the registry grows: with 900 survivors the next one comes
    // at 1800 entries, with 100 at 1024.
    r.pruneAt = std::max<std::size_t>(1024, 2 * r.arrays.size());
  }
  r.arrays.push_back(a);
  return Value(std::move(a));
}

// Counts, for each live array, the references that other live arrays hold; an array with more
// references than that is held from outside, and so is everything it reaches. The rest are cycles.
std::size_t collectArrayCycles() {
  // Strong references keep every array in place during the count, and add exactly one to each use
  // count.
  std::vector<ArrayPtr> live;
  {
    ArrayRegistry& r = arrayRegistry();
    std::lock_guard lock(r.m);
    for (const auto& w : r.arrays)
      if (auto a = w.lock()) live.push_back(std::move(a));
    r.arrays.assign(live.begin(), live.end());
  }
  std::unordered_map<const Array*, std::size_t> index;
  for (std::size_t i = 0; i < live.size(); ++i) index.emplace(live[i].get(), i);
  std::vector<long> outside(live.size());
  // Example: an array holding only itself has a use count of 2, its own element and live. Less
  // ours that is 1, and the loop below takes off the element, leaving 0: a cycle. A variable
  // holding it too would leave 1, and it stays.
  for (std::size_t i = 0; i < live.size(); ++i) outside[i] = live[i].use_count() - 1;  // less ours
  for (const ArrayPtr& a : live)
    for (const Value& e : *a)
      if (e.isArray())
        if (auto it = index.find(e.arrayPtr().get()); it != index.end()) --outside[it->second];
  std::vector<char> kept(live.size(), 0);
  std::vector<std::size_t> todo;
  for (std::size_t i = 0; i < live.size(); ++i)
    if (outside[i] > 0) kept[i] = 1, todo.push_back(i);
  while (!todo.empty()) {
    const std::size_t i = todo.back();
    todo.pop_back();
    for (const Value& e : *live[i])
      if (e.isArray())
        if (auto it = index.find(e.arrayPtr().get()); it != index.end() && !kept[it->second])
          kept[it->second] = 1, todo.push_back(it->second);
  }
  // Contents are moved out first, so when released goes, its elements drop arrays that are already
  // empty and destruction does not recurse along a chain of them. The count is read before that
  // happens.
  std::vector<Array> released;  // destroyed last, when nothing here is looked at any more
  for (std::size_t i = 0; i < live.size(); ++i)
    if (!kept[i]) released.push_back(std::move(*live[i])), live[i]->clear();
  live.clear();
  return released.size();
}

char Value::typeLetter() const {
  switch (type_) {
    case Type::Nil: return 'U';
    case Type::Character: return 'C';
    case Type::Numeric: return 'N';
    case Type::Date: return 'D';
    case Type::Logical: return 'L';
    case Type::Array: return 'A';
    case Type::Block: return 'B';
    case Type::Object: return 'O';
  }
  return 'U';
}

Value::Value(Text t) : type_(Type::Character) {
  // Short texts stay inline: copying them is cheaper than sharing them.
  constexpr std::size_t kShared = 256;
  // A size of exactly 256 stays inline and 257 is shared. Only one of the two fields is filled,
  // and text() picks by whether longText_ is set.
  if (t.size() > kShared) longText_ = std::make_shared<const Text>(std::move(t));
  else text_ = std::move(t);
}

const Text& Value::text() const {
  if (type_ != Type::Character) return kEmptyText;
  return longText_ ? *longText_ : text_;
}

const ArrayPtr& Value::arrayPtr() const {
  return type_ == Type::Array ? arr_ : kNoArray;
}
// Const covers the value, not the array: a change made through the result shows in every copy of
// this value.
Array& Value::arr() const {
  if (type_ != Type::Array) throw Error(ErrorCode::Argument, "Array expected", "[]", {*this});
  return *arr_;
}
const BlockPtr& Value::block() const {
  return type_ == Type::Block ? blk_ : kNoBlock;
}
const ObjectPtr& Value::object() const {
  return type_ == Type::Object ? obj_ : kNoObject;
}

// Width and decimals don't take part: 2 shown as "2.00" equals a plain 2.
bool Value::exactlyEquals(const Value& o) const {
  if (type_ != o.type_) return false;
  switch (type_) {
    case Type::Nil: return true;
    case Type::Character: return text() == o.text();
    case Type::Numeric: return num_ == o.num_;
    case Type::Date: return date_ == o.date_;
    case Type::Logical: return bool_ == o.bool_;
    case Type::Array: return arr_ == o.arr_;
    case Type::Block: return blk_ == o.blk_;
    case Type::Object: return obj_ == o.obj_;
  }
  return false;
}

std::string Value::debugString() const {
  switch (type_) {
    case Type::Nil: return "NIL";
    case Type::Character: return "\"" + text().toUtf8() + "\"";
    case Type::Numeric: {
      char buf[64];
      // Known positive decimals win: 2.5 with 2 gives "2.50". Otherwise a whole number shows none,
      // and 2.5 gives "2.500000".
      std::snprintf(buf, sizeof buf, "%.*f", dec_ > 0 ? dec_ : (num_ == static_cast<long long>(num_) ? 0 : 6), num_);
      return buf;
    }
    case Type::Date: return "date(" + std::to_string(date_.jd) + ")";
    case Type::Logical: return bool_ ? ".T." : ".F.";
    case Type::Array: return "{array of " + std::to_string(arr().size()) + "}";
    case Type::Block: return "{|| block}";
    case Type::Object: return "object " + object()->className();
  }
  return "?";
}

// The reference points into values_, so a later push may invalidate it.
const Value& Args::operator[](std::size_t i) const { return i < values_.size() ? values_[i] : kNil; }

const RefPtr& Args::ref(std::size_t i) const {
  static const RefPtr none;
  return i < refs_.size() ? refs_[i] : none;
}

// One bounds check serves both vectors, because the constructors and push keep them the same
// length.
void Args::assign(std::size_t i, const Value& v) {
  if (i >= values_.size()) return;
  values_[i] = v;
  if (refs_[i]) refs_[i]->set(v);
}

// The block gets its own copy of the list, yet by-reference arguments still write through to the
// caller's places.
Value evalBlock(const Value& v, Args args) {
  if (v.isBlock()) return v.block()->call(args);
  return v;
}

bool namesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The cast is needed because tolower is undefined for negative char values, which bytes above
  // 127 can be.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Agrees with namesEqual: "Name" and "NAME" are neither less than the other, so they are one key.
// A prefix sorts first, "net" before "netver".
bool NameLess::operator()(std::string_view a, std::string_view b) const {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    int x = std::tolower(static_cast<unsigned char>(a[i]));
    int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// ---- objects

bool ClassInfo::isDerivedFrom(std::string_view name) const {
  // The walk starts at the class itself, so a class counts as derived from its own name.
  for (const ClassInfo* c = this; c; c = c->parent_)
    if (namesEqual(c->name_, name)) return true;
  return false;
}
// The nearest class wins, so a derived class's member hides a parent's of the same name.
const ClassInfo::Member* ClassInfo::findMember(std::string_view name) const {
  for (const ClassInfo* c = this; c; c = c->parent_) {
    auto it = c->members_.find(name);
    if (it != c->members_.end()) return &it->second;
  }
  return nullptr;
}
const ClassInfo::Method* ClassInfo::findMethod(std::string_view name) const {
  for (const ClassInfo* c = this; c; c = c->parent_) {
    auto it = c->methods_.find(name);
    if (it != c->methods_.end()) return &it->second;
  }
  return nullptr;
}

const ClassInfo& Object::staticClassInfo() {
  static const ClassInfo info("Object", nullptr);
  return info;
}

bool Object::hasMember(std::string_view name) const { return classInfo().findMember(name) != nullptr; }

Value Object::getMember(std::string_view name) {
  if (auto* m = classInfo().findMember(name)) return m->get(*this);
  throw Error(ErrorCode::NoMethod, "Unknown member " + std::string(name), className());
}

void Object::setMember(std::string_view name, const Value& v) {
  auto* m = classInfo().findMember(name);
  if (!m) throw Error(ErrorCode::NoMethod, "Unknown member " + std::string(name), className());
  // A member without a setter is read-only, and is reported apart from an unknown name.
  if (!m->set) throw Error(ErrorCode::NoMethod, "Read-only member " + std::string(name), className());
  m->set(*this, v);
}

bool Object::hasMethod(std::string_view name) const { return classInfo().findMethod(name) != nullptr; }

Value Object::callMethod(std::string_view name, Args& args) {
  if (auto* m = classInfo().findMethod(name)) {
    // An object no longer alive answers NIL for a known name; an unknown name still throws.
    if (!isAlive()) return Value{};
    return (*m)(*this, args);
  }
  // A member holding a block is called like a method (the runtime's "message to an ivar" form).
  if (auto* mem = classInfo().findMember(name)) {
    if (!isAlive()) return Value{};
    // This copy keeps the block alive during the call, even if the block replaces the member that
    // held it.
    Value v = mem->get(*this);
    if (v.isBlock()) return v.block()->call(args);
    // Without arguments the call reads the member; with arguments a non-block can't take them, and
    // the error below follows.
    if (args.count() == 0) return v;
  }
  throw Error(ErrorCode::NoMethod, "Unknown method " + std::string(name), className());
}

}  // namespace rt
