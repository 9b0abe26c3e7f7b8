// Compiling with the cache, running, the function and class registry, the field hook and the
// error handler.
#include <atomic>
#include <list>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "rt/lang/nodes.h"
#include "rt/sys/files.h"
#include "rt/sys/paths.h"

namespace rt::lang {

namespace {

// ---- compile cache: by exact text, bounded, least recently used goes first

struct Cache {
  std::mutex mutex;
  std::size_t limit = 20000;
  std::list<std::string> order;  // most recent first
  std::unordered_map<std::string, std::pair<CodePtr, std::list<std::string>::iterator>> map;

  void trim() {
    while (map.size() > limit && !order.empty()) {
      map.erase(order.back());
      order.pop_back();
    }
  }
};
Cache& cache() {
  static Cache c;
  return c;
}

// ---- registry

struct Registry {
  std::shared_mutex mutex;
  std::unordered_map<std::string, const detail::FnEntry*> fns;
  std::vector<std::unique_ptr<detail::FnEntry>> entries;  // never freed: call sites keep pointers
  std::unordered_map<std::string, ObjectPtr> classes;
  std::atomic<std::uint64_t> generation{1};
};
Registry& registryRaw() {
  static Registry r;
  return r;
}
Registry& registry() {
  static std::once_flag once;
  std::call_once(once, [] { registerBuiltins(); });
  return registryRaw();
}

}  // namespace

void detail::addFunctionRaw(std::string_view name, NativeFn fn) {
  Registry& r = registryRaw();
  auto e = std::make_unique<detail::FnEntry>(detail::FnEntry{std::string(name), std::move(fn)});
  std::unique_lock lock(r.mutex);
  r.fns[detail::nameKey(name)] = e.get();
  r.entries.push_back(std::move(e));
  r.generation.fetch_add(1, std::memory_order_acq_rel);
}

namespace {

// Name() answers this; its new(...) makes an instance through the registered factory. The info is
// complete before the object is published, so readers on other threads need no lock.
class ClassObject final : public Object {
 public:
  ClassObject(std::string name, ClassFactory f, const ClassMethods& methods)
      : info_(std::move(name), &Object::staticClassInfo()), factory_(std::move(f)) {
    info_.method<ClassObject>("new", [](ClassObject& c, Args& a) { return Value(c.factory_(a)); });
    for (const auto& [method, fn] : methods)
      info_.method<ClassObject>(method, [fn = fn](ClassObject& c, Args& a) { return fn(c.self(), a); });
  }
  const ClassInfo& classInfo() const override { return info_; }

 private:
  ClassInfo info_;
  ClassFactory factory_;
};

// ---- errors

struct Handler {
  std::mutex mutex;
  ErrorHandler fn;
};
Handler& handler() {
  static Handler h;
  return h;
}
// ErrorsToCaller scopes on this thread (Type() asks about a text without bothering the handler).
thread_local int tQuiet = 0;
// The call depth at which OwnErrorsToCaller takes the errors (-1: none).
thread_local int tOwnAt = -1;

std::atomic<FieldAccess*> gFields{nullptr};

}  // namespace

namespace detail {

const FnEntry* findFunction(std::string_view lowerName) {
  Registry& r = registry();
  std::shared_lock lock(r.mutex);
  auto it = r.fns.find(std::string(lowerName));
  return it == r.fns.end() ? nullptr : it->second;
}

std::uint64_t registryGeneration() { return registryRaw().generation.load(std::memory_order_acquire); }

}  // namespace detail

CodePtr compile(const Text& source) {
  Cache& c = cache();
  {
    std::lock_guard lock(c.mutex);
    auto it = c.map.find(source.bytes());
    if (it != c.map.end()) {
      c.order.splice(c.order.begin(), c.order, it->second.second);
      return it->second.first;
    }
  }
  CodePtr code = detail::parse(source);  // outside the lock: parsing may take a while
  std::lock_guard lock(c.mutex);
  auto it = c.map.find(source.bytes());
  if (it != c.map.end()) return it->second.first;
  c.order.push_front(source.bytes());
  c.map.emplace(source.bytes(), std::make_pair(code, c.order.begin()));
  c.trim();
  return code;
}

void setCompileCacheLimit(std::size_t limit) {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  c.limit = limit ? limit : 1;
  c.trim();
}

std::size_t compileCacheSize() {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  return c.map.size();
}

Value run(const CodePtr& code, int contextArea) { return detail::runCode(code, contextArea); }

Value evaluate(const Text& source, int contextArea) { return detail::runCode(compile(source), contextArea); }

BlockPtr compileBlock(const Text& source) { return detail::blockOf(compile(source)); }

Text typeOf(const Text& source) {
  CodePtr code;
  try {
    code = compile(source);
  } catch (const Error&) {
    return "UE";
  }
  ErrorsToCaller quiet;
  Value v;
  try {
    v = detail::runCode(code, 0);
  } catch (const Error& e) {
    return e.code() == ErrorCode::NoVariable ? "U" : "UI";
  } catch (const std::exception&) {
    return "UI";
  }
  if (v.isText()) {
    if (FieldAccess* fa = fieldAccess()) {
      if (auto* n = dynamic_cast<const detail::Name*>(code->root.get()); n && fa->fieldType(0, n->name) == 'M')
        return "M";
      if (auto* f = dynamic_cast<const detail::AliasField*>(code->root.get()); f && !f->nameExpr) {
        detail::Ctx c{0, nullptr, &code};
        if (fa->fieldType(f->areaOf(c), f->field) == 'M') return "M";
      }
    }
  }
  return Text::fromBytes(std::string(1, v.typeLetter()));
}

Value expandMacro(const Text& text) {
  if (text.empty() || text.at(0) != '&') return Value(text);
  return evaluate(Text::fromBytes(text.bytes().substr(1)));
}

void registerFunction(std::string_view name, NativeFn fn) {
  registry();  // the built-ins first, so that a registration may replace one
  detail::addFunctionRaw(name, std::move(fn));
}

bool functionExists(std::string_view name) { return detail::findFunction(detail::nameKey(name)) != nullptr; }

Value callFunction(std::string_view name, Args& args) {
  const detail::FnEntry* f = detail::findFunction(detail::nameKey(name));
  if (!f) throw Error(ErrorCode::NoFunction, "Function does not exist", std::string(name));
  return f->fn(args);
}

void registerClass(std::string_view name, ClassFactory factory, ClassMethods classMethods) {
  auto cls = std::make_shared<ClassObject>(std::string(name), std::move(factory), classMethods);
  {
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    r.classes[detail::nameKey(name)] = cls;
  }
  detail::addFunctionRaw(name, [cls](Args&) { return Value(ObjectPtr(cls)); });
}

ObjectPtr classObject(std::string_view name) {
  Registry& r = registry();
  std::shared_lock lock(r.mutex);
  auto it = r.classes.find(detail::nameKey(name));
  return it == r.classes.end() ? nullptr : it->second;
}

void setFieldAccess(FieldAccess* access) { gFields.store(access, std::memory_order_release); }
FieldAccess* fieldAccess() { return gFields.load(std::memory_order_acquire); }

void setErrorHandler(ErrorHandler h) {
  std::lock_guard lock(handler().mutex);
  handler().fn = std::move(h);
}

namespace {
// A fault of the program text itself, not of a file or table that it works on (those keep the
// handler, with its reason and its choices, wherever they are met). A path refused by its name
// (above the installation, say) is the text's: no file the user could mend stands behind it.
bool textFault(const Error& e) {
  if (rt::sys::isPathRefusal(e) || e.description() == rt::sys::kOpenInThisProgram) return true;
  switch (e.code()) {
    case ErrorCode::Open:
    case ErrorCode::Create:
    case ErrorCode::Read:
    case ErrorCode::Write:
    case ErrorCode::Corruption:
    case ErrorCode::Lock:
    case ErrorCode::Share:
    case ErrorCode::Program:
      return false;
    default:
      return true;
  }
}
}  // namespace

namespace detail {
bool handleTextError(Error& e) {
  if (tOwnAt >= 0 && detail::nativeDepth() >= tOwnAt && textFault(e)) return false;
  return handleError(e);
}
thread_local BlockWrap tWrapMade;
BlockPtr madeBlock(BlockPtr b) { return tWrapMade ? tWrapMade(std::move(b)) : b; }
}  // namespace detail

bool handleError(Error& e) {
  if (e.handled || tQuiet || (tOwnAt >= 0 && detail::nativeDepth() == tOwnAt && textFault(e))) return false;
  e.handled = true;
  ErrorHandler h;
  {
    std::lock_guard lock(handler().mutex);
    h = handler().fn;
  }
  return h && h(e) == ErrorAction::Default;
}

ErrorsToCaller::ErrorsToCaller() { ++tQuiet; }
ErrorsToCaller::~ErrorsToCaller() { --tQuiet; }

OwnErrorsToCaller::OwnErrorsToCaller() : saved_(tOwnAt) { tOwnAt = detail::nativeDepth(); }
OwnErrorsToCaller::~OwnErrorsToCaller() { tOwnAt = saved_; }

ErrorsToHandler::ErrorsToHandler() : saved_(tOwnAt) { tOwnAt = -1; }
ErrorsToHandler::~ErrorsToHandler() { tOwnAt = saved_; }

WrapMadeBlocks::WrapMadeBlocks(BlockWrap wrap) : saved_(std::move(detail::tWrapMade)) {
  detail::tWrapMade = std::move(wrap);
}
WrapMadeBlocks::~WrapMadeBlocks() { detail::tWrapMade = std::move(saved_); }

Value guarded(const std::function<Value()>& f) {
  try {
    return f();
  } catch (Error& e) {
    if (handleError(e)) return {};
    throw;
  } catch (const std::exception& x) {
    Error e(ErrorCode::Generic, x.what());
    if (handleError(e)) return {};
    throw e;
  }
}

}  // namespace rt::lang
