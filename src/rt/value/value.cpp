#include "rt/value/value.h"

#include <cctype>
#include <cstdio>

#include "rt/value/error.h"
#include "rt/value/object.h"

namespace rt {

namespace {
const Text kEmptyText;
const ArrayPtr kNoArray;
const BlockPtr kNoBlock;
const ObjectPtr kNoObject;
const Value kNil;
}  // namespace

Value::Value(ObjectPtr o) : type_(o ? Type::Object : Type::Nil), obj_(std::move(o)) {}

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

const Text& Value::text() const { return type_ == Type::Character ? text_ : kEmptyText; }

const ArrayPtr& Value::arrayPtr() const {
  return type_ == Type::Array ? arr_ : kNoArray;
}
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

bool Value::exactlyEquals(const Value& o) const {
  if (type_ != o.type_) return false;
  switch (type_) {
    case Type::Nil: return true;
    case Type::Character: return text_ == o.text_;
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
    case Type::Character: return "\"" + text_.toUtf8() + "\"";
    case Type::Numeric: {
      char buf[64];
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

const Value& Args::operator[](std::size_t i) const { return i < values_.size() ? values_[i] : kNil; }

const RefPtr& Args::ref(std::size_t i) const {
  static const RefPtr none;
  return i < refs_.size() ? refs_[i] : none;
}

void Args::assign(std::size_t i, const Value& v) {
  if (i >= values_.size()) return;
  values_[i] = v;
  if (refs_[i]) refs_[i]->set(v);
}

Value evalBlock(const Value& v, Args args) {
  if (v.isBlock()) return v.block()->call(args);
  return v;
}

bool namesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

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
  for (const ClassInfo* c = this; c; c = c->parent_)
    if (namesEqual(c->name_, name)) return true;
  return false;
}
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
  if (!m->set) throw Error(ErrorCode::NoMethod, "Read-only member " + std::string(name), className());
  m->set(*this, v);
}

bool Object::hasMethod(std::string_view name) const { return classInfo().findMethod(name) != nullptr; }

Value Object::callMethod(std::string_view name, Args& args) {
  if (auto* m = classInfo().findMethod(name)) {
    if (!isAlive()) return Value{};
    return (*m)(*this, args);
  }
  // A member holding a block is called like a method (the runtime's "message to an ivar" form).
  if (auto* mem = classInfo().findMember(name)) {
    if (!isAlive()) return Value{};
    Value v = mem->get(*this);
    if (v.isBlock()) return v.block()->call(args);
    if (args.count() == 0) return v;
  }
  throw Error(ErrorCode::NoMethod, "Unknown method " + std::string(name), className());
}

}  // namespace rt
