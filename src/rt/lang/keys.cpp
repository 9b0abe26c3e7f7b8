// Index key texts come from files (the key text of an index header), not from the program: they
// may read fields and compute values, and nothing else.
#include <unordered_set>

#include "rt/lang/nodes.h"

namespace rt::lang {

namespace {
using namespace detail;

// Functions that only compute a value from their arguments.
const std::unordered_set<std::string>& valueFunctions() {
  // Built on the first call and shared from then on. The names go through nameKey, as in the
  // function registry, because check looks up a call's key and not its spelling.
  static const std::unordered_set<std::string> s = [] {
    std::unordered_set<std::string> out;
    for (const char* n : {"Str", "StrZero", "Val", "Int", "Round", "Abs", "Min", "Max", "Mod", "Transform",
                          "Upper", "Lower", "Trim", "RTrim", "LTrim", "AllTrim", "SubStr", "Left", "Right",
                          "At", "Rat", "Len", "Space", "Replicate", "PadR", "PadL", "PadC", "StrTran", "Chr",
                          "Asc", "IsDigit", "IsAlpha", "IsUpper", "IsLower", "Empty", "ValType", "Day",
                          "Month", "Year", "CMonth", "CDoW", "DoW", "DToC", "CToD", "DToS", "SToD", "Descend",
                          "If", "IIf"})
      out.insert(nameKey(n));
    return out;
  }();
  return s;
}

// Never returns, so a branch of check that ends here needs no return of its own. The column is
// that of the refused node, not of the whole key: in Upper(Foo(X)) it is Foo's.
[[noreturn]] void refuse(const Text& source, const Node& n, const std::string& what) {
  Error e(ErrorCode::Syntax, "Index key may only read fields and compute values, not " + what,
          source.toUtf8());
  e.column = n.col;
  throw e;
}

// Walks the tree and throws at the first node it can't accept. A node passes only when a branch
// accepts its kind and its children pass too, so a kind without a branch here is refused. A null
// child passes.
void check(const Text& src, const Node* n) {
  if (!n) return;
  if (dynamic_cast<const Literal*>(n) || dynamic_cast<const Name*>(n)) return;
  if (auto* f = dynamic_cast<const AliasField*>(n)) {
    // Such a name is known only when the key runs, too late for this check.
    if (f->nameExpr) refuse(src, *n, "a field named by a macro");
    return check(src, f->area.get());
  }
  if (auto* c = dynamic_cast<const Call*>(n)) {
    if (!valueFunctions().count(c->key)) refuse(src, *n, "the function " + c->name + "()");
    for (auto& a : c->args) {
      // A reference would give the function a place to write to instead of a value.
      if (a.byRef) refuse(src, *n, "an argument by reference");
      check(src, a.node.get());
    }
    return;
  }
  // Both outcomes are checked, though a run needs only one, so a refusal never depends on the
  // record's data.
  if (auto* i = dynamic_cast<const IIf*>(n)) {
    check(src, i->cond.get());
    check(src, i->then.get());
    return check(src, i->otherwise.get());
  }
  if (auto* u = dynamic_cast<const Unary*>(n)) return check(src, u->x.get());
  if (auto* b = dynamic_cast<const Binary*>(n)) {
    check(src, b->a.get());
    return check(src, b->b.get());
  }
  if (auto* l = dynamic_cast<const Logic*>(n)) {
    check(src, l->a.get());
    return check(src, l->b.get());
  }
  if (auto* l = dynamic_cast<const List*>(n)) {
    for (auto& x : l->items) check(src, x.get());
    return;
  }
  if (auto* a = dynamic_cast<const ArrayLit*>(n)) {
    for (auto& x : a->items) check(src, x.get());
    return;
  }
  if (auto* x = dynamic_cast<const Index*>(n)) {
    check(src, x->base.get());
    return check(src, x->index.get());
  }
  // From here on nothing is accepted; the branches differ only in the words of the error.
  if (dynamic_cast<const Assign*>(n)) refuse(src, *n, "an assignment");
  if (dynamic_cast<const Macro*>(n) || dynamic_cast<const MacroCall*>(n)) refuse(src, *n, "a macro");
  if (dynamic_cast<const BlockLit*>(n)) refuse(src, *n, "a code block");
  if (dynamic_cast<const Send*>(n)) refuse(src, *n, "a method or member of an object");
  if (dynamic_cast<const MemVar*>(n)) refuse(src, *n, "a memory variable");
  refuse(src, *n, "this expression");
}
}  // namespace

// The cache is shared with compile, which accepts far more, so the check runs on each call, even
// for a cached text. A refused text stays cached and is refused again next time.
CodePtr compileKey(const Text& source) {
  CodePtr code = compile(source);
  check(source, code->root.get());
  return code;
}

}  // namespace rt::lang
