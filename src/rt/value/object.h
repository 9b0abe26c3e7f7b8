#pragma once
// Objects reachable from program texts: members and methods by case-insensitive name, class
// names for isDerivedFrom, and class objects (Name():new(...)) made by the language layer.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "rt/value/value.h"

namespace rt {

class ClassInfo {
 public:
  struct Member {
    std::function<Value(Object&)> get;
    std::function<void(Object&, const Value&)> set;  // empty: read-only
  };
  using Method = std::function<Value(Object&, Args&)>;

  ClassInfo(std::string name, const ClassInfo* parent) : name_(std::move(name)), parent_(parent) {}

  const std::string& name() const { return name_; }
  const ClassInfo* parent() const { return parent_; }
  bool isDerivedFrom(std::string_view name) const;
  const Member* findMember(std::string_view name) const;
  const Method* findMethod(std::string_view name) const;

  // Builders. T is the C++ class that this info describes.
  template <class T>
  ClassInfo& field(std::string name, Value T::*p) {
    members_[std::move(name)] = Member{
        [p](Object& o) { return static_cast<T&>(o).*p; },
        [p](Object& o, const Value& v) { static_cast<T&>(o).*p = v; }};
    return *this;
  }
  template <class T, class G>
  ClassInfo& getter(std::string name, G g) {
    members_[std::move(name)] = Member{[g](Object& o) { return Value(g(static_cast<T&>(o))); }, {}};
    return *this;
  }
  template <class T, class G, class S>
  ClassInfo& property(std::string name, G g, S s) {
    members_[std::move(name)] = Member{[g](Object& o) { return Value(g(static_cast<T&>(o))); },
                                       [s](Object& o, const Value& v) { s(static_cast<T&>(o), v); }};
    return *this;
  }
  template <class T, class F>
  ClassInfo& method(std::string name, F f) {
    methods_[std::move(name)] = [f](Object& o, Args& a) -> Value {
      if constexpr (std::is_void_v<decltype(f(static_cast<T&>(o), a))>) {
        f(static_cast<T&>(o), a);
        return Value{};
      } else {
        return Value(f(static_cast<T&>(o), a));
      }
    };
    return *this;
  }

 private:
  std::string name_;
  const ClassInfo* parent_;
  std::map<std::string, Member, NameLess> members_;
  std::map<std::string, Method, NameLess> methods_;
};

class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;
  // The root info: class "Object" with no members.
  static const ClassInfo& staticClassInfo();
  virtual const ClassInfo& classInfo() const { return staticClassInfo(); }

  const std::string& className() const { return classInfo().name(); }
  bool isDerivedFrom(std::string_view name) const { return classInfo().isDerivedFrom(name); }

  // Program-text access. The defaults use the class info; a class with members of its own making
  // (a record object, say) overrides them. Unknown names raise rt::Error.
  virtual bool hasMember(std::string_view name) const;
  virtual Value getMember(std::string_view name);
  virtual void setMember(std::string_view name, const Value& v);
  virtual bool hasMethod(std::string_view name) const;
  virtual Value callMethod(std::string_view name, Args& args);

  // A destroyed object answers every method with NIL instead of acting (window objects after
  // destroy(), a controller after close).
  virtual bool isAlive() const { return true; }

  ObjectPtr self() { return shared_from_this(); }
};

}  // namespace rt
