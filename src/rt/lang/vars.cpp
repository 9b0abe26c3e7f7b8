// Public variables (one set for the program) and private variables (a stack of frames per
// thread). Names are case-insensitive; keys are lower case.
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "rt/lang/nodes.h"

namespace rt::lang {

namespace {

struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class T>
using NameMap = std::unordered_map<std::string, T, KeyHash, std::equal_to<>>;

// A variable's storage; shared so that a reference outlives the frame that declared it.
using Cell = std::shared_ptr<Value>;

struct Publics {
  std::shared_mutex mutex;
  NameMap<Cell> vars;
};
void releaseAtExit();

Publics& publics() {
  static Publics p;
  // Registered after p is made, so it runs before p goes.
  static const bool atExit = (std::atexit(releaseAtExit), true);
  (void)atExit;
  return p;
}

// At exit the variables go first, then the arrays that only held each other.
void releaseAtExit() {
  NameMap<Cell> gone;
  {
    std::unique_lock lock(publics().mutex);
    gone.swap(publics().vars);
  }
  gone.clear();
  collectArrayCycles();
}

struct Privates {
  struct Decl {
    std::string key;
    Cell cell;
  };
  // Frame 0 is the thread's own base frame: privates made by assignment outside any
  // PrivateFrame land there and live as long as the thread.
  std::vector<std::vector<Decl>> frames{1};
  NameMap<std::vector<Cell>> visible;  // newest last

  Cell find(std::string_view key) {
    auto it = visible.find(key);
    return it == visible.end() || it->second.empty() ? nullptr : it->second.back();
  }
  void declare(std::size_t frame, std::string key, Value v) {
    for (auto& d : frames[frame])
      if (d.key == key) {
        *d.cell = std::move(v);
        return;
      }
    auto cell = std::make_shared<Value>(std::move(v));
    visible[key].push_back(cell);
    frames[frame].push_back({std::move(key), std::move(cell)});
  }
};
Privates& privates() {
  thread_local Privates p;
  return p;
}

class CellRef final : public Ref {
 public:
  explicit CellRef(Cell c) : c_(std::move(c)) {}
  Value get() const override { return *c_; }
  void set(const Value& v) override { *c_ = v; }

 private:
  Cell c_;
};

// Publics are shared between threads: reads and writes take the lock.
class PublicRef final : public Ref {
 public:
  explicit PublicRef(Cell c) : c_(std::move(c)) {}
  Value get() const override {
    std::shared_lock lock(publics().mutex);
    return *c_;
  }
  void set(const Value& v) override {
    std::unique_lock lock(publics().mutex);
    *c_ = v;
  }

 private:
  Cell c_;
};

}  // namespace

namespace detail {

bool readVariable(std::string_view key, Value& out) {
  if (Cell c = privates().find(key)) {
    out = *c;
    return true;
  }
  Publics& p = publics();
  std::shared_lock lock(p.mutex);
  auto it = p.vars.find(key);
  if (it == p.vars.end()) return false;
  out = *it->second;
  return true;
}

void writeVariable(std::string_view key, const Value& v) {
  Privates& pr = privates();
  if (Cell c = pr.find(key)) {
    *c = v;
    return;
  }
  {
    Publics& p = publics();
    std::unique_lock lock(p.mutex);
    auto it = p.vars.find(key);
    if (it != p.vars.end()) {
      *it->second = v;
      return;
    }
  }
  pr.declare(pr.frames.size() - 1, std::string(key), v);
}

RefPtr variableRefByKey(std::string_view key, std::string_view name) {
  if (Cell c = privates().find(key)) return std::make_shared<CellRef>(c);
  Publics& p = publics();
  std::shared_lock lock(p.mutex);
  auto it = p.vars.find(key);
  if (it == p.vars.end()) throw Error(ErrorCode::NoVariable, "Variable does not exist", std::string(name));
  return std::make_shared<PublicRef>(it->second);
}

}  // namespace detail

void declarePublic(std::string_view name, std::optional<Value> dflt) {
  std::string key = detail::nameKey(name);
  Publics& p = publics();
  std::unique_lock lock(p.mutex);
  auto it = p.vars.find(key);
  if (it == p.vars.end()) {
    p.vars.emplace(std::move(key), std::make_shared<Value>(dflt ? *dflt : Value(false)));
  } else if (dflt) {
    *it->second = *dflt;
  }
}

PrivateFrame::PrivateFrame() : depth_(privates().frames.size()) { privates().frames.emplace_back(); }

PrivateFrame::~PrivateFrame() {
  Privates& p = privates();
  // Frames are scope objects of one thread, so they end in the reverse order of their making.
  if (p.frames.size() != depth_ + 1) return;
  auto& decls = p.frames.back();
  for (auto d = decls.rbegin(); d != decls.rend(); ++d) {
    auto it = p.visible.find(d->key);
    if (it == p.visible.end()) continue;
    auto& stack = it->second;
    for (auto c = stack.rbegin(); c != stack.rend(); ++c)
      if (*c == d->cell) {
        stack.erase(std::next(c).base());
        break;
      }
    if (stack.empty()) p.visible.erase(it);
  }
  p.frames.pop_back();
}

void PrivateFrame::declare(std::string_view name, Value v) {
  privates().declare(depth_, detail::nameKey(name), std::move(v));
}

bool PrivateFrame::existsOutside(std::string_view name) const {
  const std::string key = detail::nameKey(name);
  const Privates& p = privates();
  for (std::size_t f = 0; f < depth_ && f < p.frames.size(); ++f)
    for (const auto& d : p.frames[f])
      if (d.key == key) return true;
  Publics& pub = publics();
  std::shared_lock lock(pub.mutex);
  return pub.vars.find(key) != pub.vars.end();
}

bool variableExists(std::string_view name) {
  Value ignored;
  return detail::readVariable(detail::nameKey(name), ignored);
}

Value getVariable(std::string_view name) {
  Value out;
  if (!detail::readVariable(detail::nameKey(name), out))
    throw Error(ErrorCode::NoVariable, "Variable does not exist", std::string(name));
  return out;
}

Value variableOrNil(std::string_view name) {
  Value out;
  detail::readVariable(detail::nameKey(name), out);
  return out;
}

void setVariable(std::string_view name, const Value& v) { detail::writeVariable(detail::nameKey(name), v); }

RefPtr variableRef(std::string_view name) { return detail::variableRefByKey(detail::nameKey(name), name); }

void resetVariables() {
  NameMap<Cell> gone;
  {
    Publics& p = publics();
    std::unique_lock lock(p.mutex);
    gone.swap(p.vars);
  }
  gone.clear();
  collectArrayCycles();
}

}  // namespace rt::lang
