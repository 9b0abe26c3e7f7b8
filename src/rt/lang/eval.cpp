// Evaluation of the compiled tree, blocks and references.
#include <algorithm>
#include <functional>
#include <set>
#include <atomic>

#include <pthread.h>

#include "rt/lang/inspect.h"
#include "rt/lang/nodes.h"

namespace rt::lang::detail {

namespace {

// Guards the C++ stack against a program text that calls itself without end.
constexpr int kMaxDepth = 1000;
// Nested runs on this thread, kept by DepthGuard. It is per thread because each thread has a stack
// of its own.
thread_local int tDepth = 0;

// Counts guarded runs over all threads, refused ones included. Relaxed order is enough, as no
// other data is published through it.
std::atomic<std::uint64_t> gRuns{0};

// Counts the functions and methods program texts call, so that an error can tell whether it
// was met by the text itself or inside what it called (OwnErrorsToCaller).
thread_local int tNative = 0;
// Counts for as long as it lives, so the depth is right again when the called function throws.
// Copying is deleted because a copy would count down without having counted up.
struct NativeCall {
  NativeCall() { ++tNative; }
  ~NativeCall() { --tNative; }
  NativeCall(const NativeCall&) = delete;
  NativeCall& operator=(const NativeCall&) = delete;
};

// The lowest address of this thread's stack (it grows down); null when the system does not say.
const char* stackLimit() {
  // Asked once per thread, since the answer stays the same for the thread's life.
  thread_local const char* const limit = [] {
    const char* low = nullptr;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      void* addr = nullptr;
      std::size_t size = 0;
      if (pthread_attr_getstack(&attr, &addr, &size) == 0) low = static_cast<const char*>(addr);
      // pthread_getattr_np may allocate inside attr, so it is released whether or not the stack
      // address was obtained.
      pthread_attr_destroy(&attr);
    }
    return low;
  }();
  return limit;
}
// What one more run may need at most before the next guard sees it: a run nested inside a function
// that opens a window passes the toolkit's frames in between.
constexpr std::size_t kStackReserve = 512 * 1024;

// Stands at the start of a run and turns endless nesting into an Error while there is still stack
// left to throw and handle it.
struct DepthGuard {
  DepthGuard() {
    gRuns.fetch_add(1, std::memory_order_relaxed);
    // The count alone does not hold on a smaller stack (a thread's, a build that pads its frames).
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    const char* low = stackLimit();
    // here > low is tested first because the difference is cast to an unsigned type. With 400 KiB
    // left, 409600 is below 524288 and the run is refused, even at depth 3.
    const bool stackShort = low && here > low && static_cast<std::size_t>(here - low) < kStackReserve;
    if (++tDepth > kMaxDepth || stackShort) {
      // A constructor that throws gets no destructor call, so the count is taken back by hand.
      --tDepth;
      throw Error(ErrorCode::Generic, std::string(kNestedTooDeeply));
    }
  }
  ~DepthGuard() { --tDepth; }
};

// For places that cannot do without a table. Name asks fieldAccess() itself, because a plain name
// may still be a variable when there is none.
FieldAccess& needFields() {
  FieldAccess* fa = fieldAccess();
  if (!fa) throw Error(ErrorCode::Workarea, "No table in use");
  return *fa;
}

// The text of a name given by value (a macro's or a field name's): trimmed bytes.
std::string nameText(const Value& v, const char* what) {
  if (!v.isText()) throw Error(ErrorCode::Argument, std::string(what) + " needs a text", "&", {v});
  // Only the view is narrowed; the bytes are copied once, at the return. Blanks are the only
  // characters trimmed, and a text of blanks alone gives an empty name.
  std::string_view s = v.text().view();
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// A block literal together with the environment it was made in. node_ is a plain pointer into the
// tree of code_, so the two must stay together; parent_ is what lets the body reach the parameters
// of the blocks around it.
class CompiledBlock final : public Block {
 public:
  CompiledBlock(CodePtr code, const BlockLit* node, EnvPtr parent)
      : code_(std::move(code)), node_(node), parent_(std::move(parent)) {}

  Value call(Args& args) override {
    DepthGuard guard;
    // Each call gets an environment of its own, so recursive calls do not share parameters. It is
    // shared because a block made in the body may keep it after this call has returned.
    auto env = std::make_shared<Env>();
    env->parent = parent_;
    env->slots.resize(node_->params);
    env->argc = args.count();
    // Missing arguments leave their slots at the default, and surplus ones are dropped but still
    // counted: {|x, y| ...} called with three fills two slots and has argc 3.
    std::size_t n = std::min(node_->params, args.count());
    for (std::size_t i = 0; i < n; ++i) {
      env->slots[i].v = args[i];
      // The caller's reference is kept beside the value, so that assigning to the parameter
      // reaches the caller's variable.
      env->slots[i].ref = args.ref(i);
    }
    // Area 0 stands for the area selected when a field is read, so the block follows the selection
    // at the time of the call, not at the time it was made.
    Ctx c{0, std::move(env), &code_};
    Value r;
    for (const auto& e : node_->body) r = e->eval(c);
    return r;
  }
  Text source() const override { return node_->source; }

 private:
  CodePtr code_;
  const BlockLit* node_;
  EnvPtr parent_;
};

// A block over a text that is not a block literal: evaluates it on every call.
class ExprBlock final : public Block {
 public:
  explicit ExprBlock(CodePtr code) : code_(std::move(code)) {}
  // The arguments are ignored, since such a text declares no parameters. runCode supplies the
  // guard and the context.
  Value call(Args&) override { return runCode(code_, 0); }
  Text source() const override { return code_->source; }

 private:
  CodePtr code_;
};

// A reference to a block's parameter. It holds the environment, so it stays usable after the
// block's call has ended.
class ParamRef final : public Ref {
 public:
  ParamRef(EnvPtr env, std::size_t i) : env_(std::move(env)), i_(i) {}
  Value get() const override {
    const Slot& s = env_->slots[i_];
    // The caller's reference goes first: its variable may have changed since the value was copied
    // into the slot.
    return s.ref ? s.ref->get() : s.v;
  }
  void set(const Value& v) override {
    Slot& s = env_->slots[i_];
    s.v = v;
    if (s.ref) s.ref->set(v);
  }

 private:
  EnvPtr env_;
  std::size_t i_;
};

// Keeps the area number and the name, not a value, so each get and set looks the field up again
// and throws when no table is in use by then.
class FieldRef final : public Ref {
 public:
  FieldRef(int area, std::string name) : area_(area), name_(std::move(name)) {}
  Value get() const override {
    Value out;
    if (!needFields().getField(area_, name_, out))
      throw Error(ErrorCode::NoVariable, "Field does not exist", name_);
    return out;
  }
  void set(const Value& v) override { needFields().putField(area_, name_, v); }
  int recordArea() const override { return area_; }

 private:
  int area_;
  std::string name_;
};

class MemberRef final : public Ref {
 public:
  MemberRef(ObjectPtr o, std::string name) : o_(std::move(o)), name_(std::move(name)) {}
  Value get() const override { return o_->getMember(name_); }
  void set(const Value& v) override { o_->setMember(name_, v); }

 private:
  ObjectPtr o_;
  std::string name_;
};

// Returns a reference into the array, so the caller must keep the array alive and unresized while
// using it. Positions are 1-based and fractions are cut: 2.9 reaches a[1], the second element.
Value& element(const Value& base, const Value& index) {
  if (!base.isArray()) throw Error(ErrorCode::Argument, "Array expected", "[]", {base, index});
  if (!index.isNumber()) throw Error(ErrorCode::Argument, "Numeric index expected", "[]", {index});
  Array& a = *base.arrayPtr();
  double i = index.num();
  // Compared as doubles before the cast, because converting a negative or too large double to
  // size_t is undefined.
  if (i < 1 || i > static_cast<double>(a.size()))
    throw Error(ErrorCode::Bound, "Array index out of range", "[]", {index});
  return a[static_cast<std::size_t>(i) - 1];
}

// Remembers the position rather than an address, so resizing the array leaves nothing dangling: a
// position that no longer exists raises the Bound error on the next get or set.
class ElementRef final : public Ref {
 public:
  ElementRef(ArrayPtr a, std::size_t i) : a_(std::move(a)), i_(i) {}
  Value get() const override { return element(Value(a_), Value(i_)); }
  void set(const Value& v) override { element(Value(a_), Value(i_)) = v; }

 private:
  ArrayPtr a_;
  std::size_t i_;
};

// Goes up environments outward, 0 being the current block's own. In {|x| {|y| x + y}} the inner
// body finds y with up 0 and x with up 1. Text run without an environment ends in the error.
Env& envAt(const Ctx& c, int up) {
  Env* e = c.env.get();
  for (int i = 0; i < up && e; ++i) e = e->parent.get();
  if (!e) throw Error(ErrorCode::Generic, "Block parameter outside its block");
  return *e;
}

// Returns the value itself after checking its type; op only names the operator in the error.
bool isLogical(const Value& v, const char* op) {
  if (!v.isLogical()) throw Error(ErrorCode::Argument, "Logical value expected", op, {v});
  return v.logical();
}

}  // namespace

// ---- Node

Value Node::eval(Ctx& c) const {
  // Evaluation of a node by its parent passes here, so the innermost node around an error asks
  // handleTextError first. If that accepts the error, this node yields NIL and the rest of the
  // text goes on; otherwise the error climbs and the next node asks again.
  try {
    return doEval(c);
  } catch (Error& e) {
    if (handleTextError(e)) return {};
    throw;
  } catch (const std::exception& x) {
    // Other C++ exceptions become a Generic error, so the nodes further out and the callers meet
    // only Error for them.
    Error e(ErrorCode::Generic, x.what());
    if (handleTextError(e)) return {};
    throw e;
  }
}

// The default for nodes that are no target. Macro and makeRef ask assignable() beforehand, to
// report the source text instead of this general message.
void Node::assign(Ctx&, const Value&) const { throw Error(ErrorCode::Generic, "Not assignable"); }
RefPtr Node::ref(Ctx&) const { throw Error(ErrorCode::Generic, "Not assignable"); }

Value ArrayLit::doEval(Ctx& c) const {
  Array a;
  a.reserve(items.size());
  // A left-out item has no node and becomes NIL: {1,,3} has three elements.
  for (const auto& n : items) a.push_back(n ? n->eval(c) : Value());
  return Value::array(std::move(a));
}

Value BlockLit::doEval(Ctx& c) const {
  // The block takes the current environment with it, which keeps the outer parameters alive for as
  // long as the block exists.
  return Value(madeBlock(std::make_shared<CompiledBlock>(*c.code, this, c.env)));
}

Value List::doEval(Ctx& c) const {
  Value r;
  // All items are evaluated in order for their effects; the last one gives the result.
  for (const auto& n : items) r = n->eval(c);
  return r;
}

Value Param::doEval(Ctx& c) const {
  const Slot& s = envAt(c, up).slots[index];
  return s.ref ? s.ref->get() : s.v;
}
void Param::assign(Ctx& c, const Value& v) const {
  // The slot and the caller's variable are written together, as in ParamRef::set.
  Slot& s = envAt(c, up).slots[index];
  s.v = v;
  if (s.ref) s.ref->set(v);
}
RefPtr Param::ref(Ctx& c) const {
  // Called only for its check: it throws when up leads past the outermost block, so the loop below
  // can follow parent without testing for null.
  envAt(c, up);
  Env* e = c.env.get();
  // envAt gives a plain reference, but ParamRef needs shared ownership, hence the second walk with
  // an EnvPtr.
  EnvPtr hold = c.env;
  for (int i = 0; i < up; ++i) {
    hold = e->parent;
    e = hold.get();
  }
  return std::make_shared<ParamRef>(hold, index);
}

Value Name::doEval(Ctx& c) const {
  Value out;
  // A field of the context's area hides a variable of the same name. Without a table, or without
  // such a field, the variable is read.
  if (FieldAccess* fa = fieldAccess(); fa && fa->getField(c.area, name, out)) return out;
  if (readVariable(key, out)) return out;
  throw Error(ErrorCode::NoVariable, "Variable does not exist", name);
}
// Writes the variable even where reading the same name would find a field. A field is written
// through an alias or a reference.
void Name::assign(Ctx&, const Value& v) const { writeVariable(key, v); }
RefPtr Name::ref(Ctx& c) const {
  if (FieldAccess* fa = fieldAccess(); fa && fa->hasField(c.area, name))
    return std::make_shared<FieldRef>(c.area ? c.area : fa->selectedArea(), name);
  return variableRefByKey(key, name);
}

// Unlike Name, this does not look at fields, so it reaches a variable that a field of the same
// name hides.
Value MemVar::doEval(Ctx&) const {
  Value out;
  if (readVariable(key, out)) return out;
  throw Error(ErrorCode::NoVariable, "Variable does not exist", name);
}
void MemVar::assign(Ctx&, const Value& v) const { writeVariable(key, v); }
RefPtr MemVar::ref(Ctx&) const { return variableRefByKey(key, name); }

int AliasField::areaOf(Ctx& c) const {
  FieldAccess& fa = needFields();
  // Without an alias the context's area counts, and if that is 0 the selected one.
  if (!area) return c.area ? c.area : fa.selectedArea();
  Value a = area->eval(c);
  int n = fa.areaOf(a);
  if (n <= 0) throw Error(ErrorCode::Alias, "Alias does not exist", "->", {a});
  return n;
}
std::string AliasField::fieldName(Ctx& c) const {
  return nameExpr ? nameText(nameExpr->eval(c), "A field name") : field;
}
Value AliasField::doEval(Ctx& c) const {
  // The area is worked out before the field name, here as in assign and ref. Both may be
  // expressions with effects, so the order matters.
  int a = areaOf(c);
  std::string f = fieldName(c);
  Value out;
  if (!needFields().getField(a, f, out))
    throw Error(ErrorCode::NoVariable, "Field does not exist", f, {Value(a)});
  return out;
}
void AliasField::assign(Ctx& c, const Value& v) const {
  int a = areaOf(c);
  needFields().putField(a, fieldName(c), v);
}
RefPtr AliasField::ref(Ctx& c) const {
  int a = areaOf(c);
  return std::make_shared<FieldRef>(a, fieldName(c));
}

Value AliasExpr::doEval(Ctx& c) const {
  FieldAccess& fa = needFields();
  Value av = area->eval(c);
  int a = fa.areaOf(av);
  if (a <= 0) throw Error(ErrorCode::Alias, "Alias does not exist", "->", {av});
  // Selects the old area again when the scope ends, also when the expression throws. The old
  // number is read after the alias was evaluated, so a selection made by the alias expression
  // itself remains.
  struct Restore {
    FieldAccess& fa;
    int old;
    ~Restore() { fa.selectArea(old); }
  } restore{fa, fa.selectedArea()};
  fa.selectArea(a);
  // Area 0 makes fields follow the selection just made, and any the expression makes itself. The
  // environment is passed on, so block parameters can still be used.
  Ctx inner{0, c.env, c.code};
  return expr->eval(inner);
}

// The text is evaluated and handed to compile on every use, because its value may differ each
// time.
CodePtr Macro::compiled(Ctx& c) const { return compile(Text::fromBytes(nameText(text->eval(c), "&"))); }
Value Macro::doEval(Ctx& c) const {
  CodePtr code = compiled(c);
  // A macro's text can hold a macro again, so this nesting has to be counted like any other run.
  DepthGuard guard;
  // No environment is passed: the macro's text cannot reach the parameters of the block around it,
  // and PCount in it gives 0. The area does carry over.
  Ctx m{c.area, nullptr, &code};
  return code->root->eval(m);
}
void Macro::assign(Ctx& c, const Value& v) const {
  CodePtr code = compiled(c);
  if (!code->root->assignable())
    throw Error(ErrorCode::Argument, "Cannot assign to this", code->source.toUtf8());
  Ctx m{c.area, nullptr, &code};
  code->root->assign(m, v);
}
RefPtr Macro::ref(Ctx& c) const {
  CodePtr code = compiled(c);
  if (!code->root->assignable())
    throw Error(ErrorCode::Argument, "Cannot refer to this", code->source.toUtf8());
  Ctx m{c.area, nullptr, &code};
  return code->root->ref(m);
}

// Arguments are evaluated from left to right, and a left-out one becomes NIL, keeping the later
// ones in their positions.
Args evalArgs(Ctx& c, const std::vector<Arg>& args) {
  bool anyRef = false;
  for (const auto& x : args) anyRef |= x.byRef;
  if (!anyRef) {  // the usual call: one allocation for the values
    std::vector<Value> v;
    v.reserve(args.size());
    for (const auto& x : args) v.push_back(x.node ? x.node->eval(c) : Value());
    return Args(std::move(v));
  }
  Args a;
  for (const auto& x : args) {
    if (!x.node) {
      a.push(Value());
    } else if (x.byRef) {
      RefPtr r = x.node->ref(c);
      // The current value goes along with the reference, so a function that only reads its
      // argument need not know that it came by reference.
      a.push(r->get(), r);
    } else {
      a.push(x.node->eval(c));
    }
  }
  return a;
}

Value Call::doEval(Ctx& c) const {
  // Read before the lookup: if the registry changes while findFunction runs, the older number is
  // stored and the next call looks the function up again.
  std::uint64_t gen = registryGeneration();
  const FnEntry* f = cached.load(std::memory_order_acquire);
  if (!f || cachedGen.load(std::memory_order_acquire) != gen) {
    // A function not found is not cached, so one that is registered later will be found.
    f = findFunction(key);
    if (f) {
      cached.store(f, std::memory_order_release);
      cachedGen.store(gen, std::memory_order_release);
    }
  }
  // Thrown before the arguments are evaluated, so a call to an unknown function has none of their
  // effects.
  if (!f) throw Error(ErrorCode::NoFunction, "Function does not exist", name);
  Args a = evalArgs(c, args);
  // Counted only from here, after the arguments, so that an error in evaluating them still belongs
  // to the text itself.
  NativeCall native;
  return f->fn(a);
}

Value MacroCall::doEval(Ctx& c) const {
  // The name is evaluated before the arguments, and the function is looked up by it on every call,
  // without the cache that Call has.
  std::string name = nameText(nameExpr->eval(c), "A function name");
  Args a = evalArgs(c, args);
  NativeCall native;
  return callFunction(name, a);
}

Value IIf::doEval(Ctx& c) const {
  // Only the chosen branch is evaluated, so the other may hold something that would fail.
  return isLogical(cond->eval(c), "IIF") ? then->eval(c) : otherwise->eval(c);
}

// Gives the number of arguments passed, which may exceed the number of parameters; outside a block
// it is 0.
Value PCount::doEval(Ctx& c) const { return Value(static_cast<int>(c.env ? c.env->argc : 0)); }

Value Send::doEval(Ctx& c) const {
  Value ov = object->eval(c);
  if (!ov.isObject()) throw Error(ErrorCode::NoMethod, "Message to a value that is no object", name, {ov});
  ObjectPtr o = ov.object();  // keeps the object alive while its method runs
  // Without parentheses a member is read first. A name that is no member falls through and is
  // called as a method without arguments.
  if (!call && o->hasMember(name)) return o->getMember(name);
  Args a = call ? evalArgs(c, args) : Args();
  // These two messages are answered here only when the object has no method or member of that
  // name, so a class can define its own.
  if (!o->hasMethod(name) && !o->hasMember(name)) {
    if (namesEqual(name, "className")) return Value(Text::fromUtf8(o->className()));
    if (namesEqual(name, "isDerivedFrom")) {
      // The argument may be an object, whose class is then used, or the class name as a text.
      const Value& x = a[0];
      if (x.isObject()) return Value(o->isDerivedFrom(x.object()->className()));
      return Value(o->isDerivedFrom(x.text().toUtf8()));
    }
  }
  NativeCall native;
  return o->callMethod(name, a);
}
void Send::assign(Ctx& c, const Value& v) const {
  Value ov = object->eval(c);
  if (!ov.isObject()) throw Error(ErrorCode::NoMethod, "Message to a value that is no object", name, {ov});
  ov.object()->setMember(name, v);
}
RefPtr Send::ref(Ctx& c) const {
  Value ov = object->eval(c);
  if (!ov.isObject()) throw Error(ErrorCode::NoMethod, "Message to a value that is no object", name, {ov});
  return memberRef(ov.object(), name);
}

Value Index::doEval(Ctx& c) const {
  // The local keeps the array alive while the index is evaluated and the element read, even when
  // the base is a fresh array that nothing else holds.
  Value b = base->eval(c);
  return element(b, index->eval(c));
}
void Index::assign(Ctx& c, const Value& v) const {
  Value b = base->eval(c);
  element(b, index->eval(c)) = v;
}
RefPtr Index::ref(Ctx& c) const {
  Value b = base->eval(c);
  Value i = index->eval(c);
  element(b, i);  // checks now, so that a bad @a[i] fails at the call
  // element has already refused positions outside 1 to size, so the cast is in range; 2.9 is kept
  // as 2.
  return std::make_shared<ElementRef>(b.arrayPtr(), static_cast<std::size_t>(i.num()));
}

Value Unary::doEval(Ctx& c) const {
  Value v = x->eval(c);
  // .NOT. takes only a logical value, checked here; the other operators are left to applyUnary.
  if (op == Op::Not) return Value(!isLogical(v, ".NOT."));
  return applyUnary(op, v);
}

Value Binary::doEval(Ctx& c) const {
  // Both sides are always evaluated, the left first. Operators that may skip their right side are
  // Logic nodes.
  Value l = a->eval(c);
  Value r = b->eval(c);
  return applyBinary(op, l, r);
}

Value Logic::doEval(Ctx& c) const {
  bool l = isLogical(a->eval(c), isAnd ? ".AND." : ".OR.");
  // .F. settles .AND. and .T. settles .OR.; the right side is then neither evaluated nor checked
  // for its type.
  if (isAnd ? !l : l) return Value(l);
  return Value(isLogical(b->eval(c), isAnd ? ".AND." : ".OR."));
}

Value Assign::doEval(Ctx& c) const {
  // The value comes before any part of the target. In a[i] := f(), with i = 1 and an f that sets i
  // to 2, the second element is written. Returning v lets assignments be chained.
  Value v = value->eval(c);
  target->assign(c, v);
  return v;
}

// Runs a whole text with its own guard and no environment; area 0 means the selected one.
Value runCode(const CodePtr& code, int area) {
  DepthGuard guard;
  Ctx c{area, nullptr, &code};
  return code->root->eval(c);
}

int nativeDepth() { return tNative; }

BlockPtr blockOf(const CodePtr& code) {
  // Running a text that is just a block literal yields the block itself. Wrapped in ExprBlock, it
  // would return that block on each call instead of running its body.
  if (code->blockLiteral) return runCode(code, 0).block();
  return std::make_shared<ExprBlock>(code);
}

}  // namespace rt::lang::detail

namespace rt::lang {

std::uint64_t programTextRuns() { return detail::gRuns.load(std::memory_order_relaxed); }

namespace {
// Gathers the names of Call nodes, once each, the outer call before those in its arguments:
// f(g(x), f()) gives f, g. For a MacroCall only the parts are searched, as its name is known only
// when it runs.
void collectCalls(const detail::Node* n, std::vector<std::string>& out) {
  using namespace detail;
  if (!n) return;
  const auto args = [&](const std::vector<Arg>& a) {
    for (const Arg& x : a) collectCalls(x.node.get(), out);
  };
  if (auto* c = dynamic_cast<const Call*>(n)) {
    if (std::find(out.begin(), out.end(), c->name) == out.end()) out.push_back(c->name);
    args(c->args);
  } else if (auto* x = dynamic_cast<const ArrayLit*>(n)) {
    for (const auto& i : x->items) collectCalls(i.get(), out);
  } else if (auto* x = dynamic_cast<const BlockLit*>(n)) {
    for (const auto& i : x->body) collectCalls(i.get(), out);
  } else if (auto* x = dynamic_cast<const List*>(n)) {
    for (const auto& i : x->items) collectCalls(i.get(), out);
  } else if (auto* x = dynamic_cast<const AliasField*>(n)) {
    collectCalls(x->area.get(), out), collectCalls(x->nameExpr.get(), out);
  } else if (auto* x = dynamic_cast<const AliasExpr*>(n)) {
    collectCalls(x->area.get(), out), collectCalls(x->expr.get(), out);
  } else if (auto* x = dynamic_cast<const Macro*>(n)) {
    collectCalls(x->text.get(), out);
  } else if (auto* x = dynamic_cast<const MacroCall*>(n)) {
    collectCalls(x->nameExpr.get(), out), args(x->args);
  } else if (auto* x = dynamic_cast<const IIf*>(n)) {
    collectCalls(x->cond.get(), out), collectCalls(x->then.get(), out), collectCalls(x->otherwise.get(), out);
  } else if (auto* x = dynamic_cast<const Send*>(n)) {
    collectCalls(x->object.get(), out), args(x->args);
  } else if (auto* x = dynamic_cast<const Index*>(n)) {
    collectCalls(x->base.get(), out), collectCalls(x->index.get(), out);
  } else if (auto* x = dynamic_cast<const Unary*>(n)) {
    collectCalls(x->x.get(), out);
  } else if (auto* x = dynamic_cast<const Binary*>(n)) {
    collectCalls(x->a.get(), out), collectCalls(x->b.get(), out);
  } else if (auto* x = dynamic_cast<const Logic*>(n)) {
    collectCalls(x->a.get(), out), collectCalls(x->b.get(), out);
  } else if (auto* x = dynamic_cast<const Assign*>(n)) {
    collectCalls(x->target.get(), out), collectCalls(x->value.get(), out);
  }
}
}  // namespace

namespace {
// Visits every node below n, in order.
void visit(const detail::Node* n, const std::function<void(const detail::Node*)>& f) {
  using namespace detail;
  // Children may be null, such as left-out items or an absent alias. A node kind with children
  // needs a branch here and in collectCalls, or what lies below it is passed over.
  if (!n) return;
  f(n);
  const auto args = [&](const std::vector<Arg>& a) {
    for (const Arg& x : a) visit(x.node.get(), f);
  };
  if (auto* c = dynamic_cast<const Call*>(n)) {
    args(c->args);
  } else if (auto* x = dynamic_cast<const ArrayLit*>(n)) {
    for (const auto& i : x->items) visit(i.get(), f);
  } else if (auto* x = dynamic_cast<const BlockLit*>(n)) {
    for (const auto& i : x->body) visit(i.get(), f);
  } else if (auto* x = dynamic_cast<const List*>(n)) {
    for (const auto& i : x->items) visit(i.get(), f);
  } else if (auto* x = dynamic_cast<const AliasField*>(n)) {
    visit(x->area.get(), f), visit(x->nameExpr.get(), f);
  } else if (auto* x = dynamic_cast<const AliasExpr*>(n)) {
    visit(x->area.get(), f), visit(x->expr.get(), f);
  } else if (auto* x = dynamic_cast<const Macro*>(n)) {
    visit(x->text.get(), f);
  } else if (auto* x = dynamic_cast<const MacroCall*>(n)) {
    visit(x->nameExpr.get(), f), args(x->args);
  } else if (auto* x = dynamic_cast<const IIf*>(n)) {
    visit(x->cond.get(), f), visit(x->then.get(), f), visit(x->otherwise.get(), f);
  } else if (auto* x = dynamic_cast<const Send*>(n)) {
    visit(x->object.get(), f), args(x->args);
  } else if (auto* x = dynamic_cast<const Index*>(n)) {
    visit(x->base.get(), f), visit(x->index.get(), f);
  } else if (auto* x = dynamic_cast<const Unary*>(n)) {
    visit(x->x.get(), f);
  } else if (auto* x = dynamic_cast<const Binary*>(n)) {
    visit(x->a.get(), f), visit(x->b.get(), f);
  } else if (auto* x = dynamic_cast<const Logic*>(n)) {
    visit(x->a.get(), f), visit(x->b.get(), f);
  } else if (auto* x = dynamic_cast<const Assign*>(n)) {
    visit(x->target.get(), f), visit(x->value.get(), f);
  }
}

void addOnce(std::vector<std::string>& out, const std::string& s) {
  if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
}
}  // namespace

namespace {
// The names of the nodes of one kind the text reads (an assignment's target is not read).
template <class NodeKind>
std::vector<std::string> namesRead(const CodePtr& code) {
  std::vector<std::string> out;
  if (!code) return out;
  // Targets are remembered by node, not by name: in x := x + 1 the left x is skipped and the right
  // one is reported. What lies below a target still counts as read, such as i in a[i] := 0.
  std::set<const detail::Node*> targets;
  visit(code->root.get(), [&](const detail::Node* n) {
    if (auto* a = dynamic_cast<const detail::Assign*>(n)) targets.insert(a->target.get());
  });
  visit(code->root.get(), [&](const detail::Node* n) {
    if (auto* x = dynamic_cast<const NodeKind*>(n); x && !targets.contains(n)) addOnce(out, x->name);
  });
  return out;
}
}  // namespace

namespace {
// The value of a node the text writes out: a literal, or texts joined by "+"; nullopt otherwise.
std::optional<Value> writtenOut(const detail::Node* n) {
  if (auto* lit = dynamic_cast<const detail::Literal*>(n)) return lit->value;
  if (auto* b = dynamic_cast<const detail::Binary*>(n); b && b->op == detail::Op::Add) {
    // Recursion covers longer chains such as "a" + "b" + "c". Both sides must be texts, so 1 + 2
    // gives nullopt.
    const auto a = writtenOut(b->a.get()), c = writtenOut(b->b.get());
    if (a && c && a->isText() && c->isText()) return Value(Text::fromBytes(a->text().bytes() + c->text().bytes()));
  }
  return std::nullopt;
}
// Trims blanks as nameText does at run time, so " na" + "me " gives name. Blanks alone give an
// empty text, while nullopt means the text is not known without running it.
std::optional<std::string> writtenText(const detail::Node* n) {
  const auto v = writtenOut(n);
  if (!v || !v->isText()) return std::nullopt;
  std::string s = v->text().bytes();
  const std::size_t from = s.find_first_not_of(' '), to = s.find_last_not_of(' ');
  return from == std::string::npos ? std::string() : s.substr(from, to - from + 1);
}
}  // namespace

std::vector<std::string> readNames(const CodePtr& code) { return namesRead<detail::Name>(code); }

std::vector<std::string> assignedNames(const CodePtr& code) {
  std::vector<std::string> out;
  if (!code) return out;
  visit(code->root.get(), [&](const detail::Node* n) {
    if (auto* a = dynamic_cast<const detail::Assign*>(n)) {
      // Plain names, memory variables and macros over a written-out text count; a macro whose text
      // is computed is left out, and so are fields, members and elements.
      if (auto* x = dynamic_cast<const detail::Name*>(a->target.get())) addOnce(out, x->name);
      else if (auto* m = dynamic_cast<const detail::MemVar*>(a->target.get())) addOnce(out, m->name);
      else if (auto* t = dynamic_cast<const detail::Macro*>(a->target.get()))
        if (const auto name = writtenText(t->text.get()); name && !name->empty()) addOnce(out, *name);
    }
  });
  return out;
}

std::vector<std::string> memvarNames(const CodePtr& code) { return namesRead<detail::MemVar>(code); }

std::vector<MacroUse> macroUses(const CodePtr& code) {
  std::vector<MacroUse> out;
  if (!code) return out;
  std::set<const detail::Node*> targets;
  visit(code->root.get(), [&](const detail::Node* n) {
    if (auto* a = dynamic_cast<const detail::Assign*>(n)) targets.insert(a->target.get());
  });
  visit(code->root.get(), [&](const detail::Node* n) {
    // Every use gets its entry, repeated ones too. The name is nullopt when the text is computed,
    // and the last flag tells whether the macro is assigned to.
    if (auto* m = dynamic_cast<const detail::Macro*>(n))
      out.push_back({false, writtenText(m->text.get()), targets.contains(n)});
    else if (auto* c = dynamic_cast<const detail::MacroCall*>(n))
      out.push_back({true, writtenText(c->nameExpr.get())});
  });
  return out;
}

std::vector<CallUse> calls(const CodePtr& code) {
  std::vector<CallUse> out;
  if (!code) return out;
  const auto args = [](const std::vector<detail::Arg>& in) {
    std::vector<Value> v;
    // Each argument keeps its position: f(x, "a", @y) gives NIL, "a", NIL. A computed argument
    // therefore looks the same as a written NIL.
    for (const detail::Arg& a : in) v.push_back(a.node && !a.byRef ? writtenOut(a.node.get()).value_or(Value()) : Value());
    return v;
  };
  visit(code->root.get(), [&](const detail::Node* n) {
    if (auto* c = dynamic_cast<const detail::Call*>(n)) out.push_back({c->name, args(c->args)});
    else if (auto* m = dynamic_cast<const detail::MacroCall*>(n))
      if (const auto name = writtenText(m->nameExpr.get())) out.push_back({*name, args(m->args)});
  });
  return out;
}

std::vector<std::string> messagesToNoObject(const CodePtr& code) {
  std::vector<std::string> out;
  if (!code) return out;
  visit(code->root.get(), [&](const detail::Node* n) {
    auto* s = dynamic_cast<const detail::Send*>(n);
    auto* lit = s ? dynamic_cast<const detail::Literal*>(s->object.get()) : nullptr;
    // Only a literal's type is certain without running the text, so messages to anything else are
    // not reported.
    if (!lit || lit->value.isObject()) return;
    addOnce(out, s->name);
  });
  return out;
}

std::vector<AliasUse> aliasUses(const CodePtr& code) {
  std::vector<AliasUse> out;
  if (!code) return out;
  // An alias written out: a name ("best") or a whole area number ("12").
  const auto written = [](const detail::Node* area) -> std::string {
    auto* lit = dynamic_cast<const detail::Literal*>(area);
    // A computed alias gives an empty text, which add then drops.
    if (!lit) return {};
    if (lit->value.isText()) return lit->value.text().toUtf8();
    if (lit->value.isNumber()) return std::to_string(static_cast<long long>(lit->value.num()));
    return {};
  };
  const auto add = [&out](AliasUse u) {
    if (!u.alias.empty() && std::find(out.begin(), out.end(), u) == out.end()) out.push_back(std::move(u));
  };
  visit(code->root.get(), [&](const detail::Node* n) {
    auto* f = dynamic_cast<const detail::AliasField*>(n);
    // A field named by a macro over a written-out text is that field.
    const std::optional<std::string> field =
        !f ? std::nullopt : f->nameExpr ? writtenText(f->nameExpr.get()) : std::optional(f->field);
    // No alias means the current area. This entry has an empty alias on purpose and is added
    // directly, because add would drop it.
    if (f && field && !f->area) {
      if (const AliasUse u{{}, *field}; std::find(out.begin(), out.end(), u) == out.end()) out.push_back(u);
    } else if (f && field)
      add({written(f->area.get()), *field});
    else if (auto* e = dynamic_cast<const detail::AliasExpr*>(n))
      add({written(e->area.get()), {}});
  });
  return out;
}

// Unlike calls, this gives each name once, without arguments, and leaves out functions called
// through a macro.
std::vector<std::string> calledFunctions(const CodePtr& code) {
  std::vector<std::string> out;
  if (code) collectCalls(code->root.get(), out);
  return out;
}

RefPtr fieldRef(int area, std::string_view name) { return std::make_shared<detail::FieldRef>(area, std::string(name)); }
RefPtr memberRef(const ObjectPtr& object, std::string_view name) {
  if (!object) throw Error(ErrorCode::NoMethod, "Member of no object", std::string(name));
  return std::make_shared<detail::MemberRef>(object, std::string(name));
}
// Takes a 1-based index and does not check it here; one out of range fails at get or set, unlike
// @a[i] in a text, which fails at once.
RefPtr elementRef(const ArrayPtr& array, std::size_t index) {
  if (!array) throw Error(ErrorCode::Argument, "Array expected", "[]");
  return std::make_shared<detail::ElementRef>(array, index);
}

RefPtr makeRef(const Text& source) {
  CodePtr code = compile(source);
  if (!code->root->assignable())
    throw Error(ErrorCode::Argument, "Not a variable, field, member or element", source.toUtf8());
  detail::Ctx c{0, nullptr, &code};
  // The parts of the target are evaluated now: for a[i] the reference stays with the present
  // position when i changes later.
  return code->root->ref(c);
}

}  // namespace rt::lang
