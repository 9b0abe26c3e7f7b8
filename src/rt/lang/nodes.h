#pragma once
// The compiled tree of a program text. Internal to rt_lang.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rt/lang/lang.h"

namespace rt::lang::detail {

// One activation of a compiled block: its parameters, and the activation it was created in, so
// that a block made inside a block still sees the outer parameters after the outer call returned.
struct Slot {
  Value v;
  RefPtr ref;  // set when the argument came by reference: writes go through to the caller
};
struct Env {
  std::shared_ptr<Env> parent;
  std::vector<Slot> slots;
  std::size_t argc = 0;  // PCount()
};
using EnvPtr = std::shared_ptr<Env>;

struct Ctx {
  int area = 0;                   // the area whose fields bare names find (0: selected)
  EnvPtr env;                     // innermost block activation, lexically
  const CodePtr* code = nullptr;  // the code being run (blocks made here keep it alive)
};

class Node {
 public:
  explicit Node(int col) : col(col) {}
  virtual ~Node() = default;
  // Evaluates; a failure goes to the error handler, which may turn the result into NIL.
  Value eval(Ctx& c) const;
  virtual bool assignable() const { return false; }
  virtual void assign(Ctx& c, const Value& v) const;
  // The place this node names, for @ and makeRef (only when assignable()).
  virtual RefPtr ref(Ctx& c) const;
  int col;

 protected:
  virtual Value doEval(Ctx& c) const = 0;
};
using NodePtr = std::unique_ptr<Node>;

// A registered function. Entries are never freed, so a call site may keep a pointer to one.
struct FnEntry {
  std::string name;
  NativeFn fn;
};
const FnEntry* findFunction(std::string_view lowerName);
// Registers without making the built-ins first (they register through this).
void addFunctionRaw(std::string_view name, NativeFn fn);
std::uint64_t registryGeneration();

// ---- nodes

struct Literal final : Node {
  Literal(int col, Value v) : Node(col), value(std::move(v)) {}
  Value doEval(Ctx&) const override { return value; }
  Value value;
};

struct ArrayLit final : Node {
  using Node::Node;
  Value doEval(Ctx& c) const override;
  std::vector<NodePtr> items;  // null: an empty element (NIL)
};

struct BlockLit final : Node {
  using Node::Node;
  Value doEval(Ctx& c) const override;
  std::size_t params = 0;
  std::vector<NodePtr> body;
  Text source;
};

struct List final : Node {
  using Node::Node;
  Value doEval(Ctx& c) const override;
  std::vector<NodePtr> items;
};

// A block parameter: up levels of enclosing blocks outwards, slot index.
struct Param final : Node {
  Param(int col, int up, std::size_t index) : Node(col), up(up), index(index) {}
  Value doEval(Ctx& c) const override;
  bool assignable() const override { return true; }
  void assign(Ctx& c, const Value& v) const override;
  RefPtr ref(Ctx& c) const override;
  int up;
  std::size_t index;
};

// A bare name: field of the context area, then private, then public.
struct Name final : Node {
  Name(int col, std::string name, std::string key) : Node(col), name(std::move(name)), key(std::move(key)) {}
  Value doEval(Ctx& c) const override;
  bool assignable() const override { return true; }
  void assign(Ctx& c, const Value& v) const override;
  RefPtr ref(Ctx& c) const override;
  std::string name, key;
};

// M->name, MEMVAR->name: a variable only.
struct MemVar final : Node {
  MemVar(int col, std::string name, std::string key) : Node(col), name(std::move(name)), key(std::move(key)) {}
  Value doEval(Ctx& c) const override;
  bool assignable() const override { return true; }
  void assign(Ctx& c, const Value& v) const override;
  RefPtr ref(Ctx& c) const override;
  std::string name, key;
};

// area->field. area null: the context area (FIELD->name). The field name is fixed or comes from
// a macro (1->&cVariable, (n)->&(expr)).
struct AliasField final : Node {
  using Node::Node;
  Value doEval(Ctx& c) const override;
  bool assignable() const override { return true; }
  void assign(Ctx& c, const Value& v) const override;
  RefPtr ref(Ctx& c) const override;
  int areaOf(Ctx& c) const;
  std::string fieldName(Ctx& c) const;
  NodePtr area;       // yields an area number or alias text
  std::string field;  // fixed name, when nameExpr is null
  NodePtr nameExpr;
};

// area->(expr): evaluated with that area selected.
struct AliasExpr final : Node {
  using Node::Node;
  Value doEval(Ctx& c) const override;
  NodePtr area, expr;
};

// &name, &(expr): the text is compiled and evaluated.
struct Macro final : Node {
  using Node::Node;
  Value doEval(Ctx& c) const override;
  bool assignable() const override { return true; }
  void assign(Ctx& c, const Value& v) const override;
  RefPtr ref(Ctx& c) const override;
  CodePtr compiled(Ctx& c) const;
  NodePtr text;
};

struct Arg {
  NodePtr node;  // null: an empty argument
  bool byRef = false;
};
Args evalArgs(Ctx& c, const std::vector<Arg>& args);

struct Call final : Node {
  Call(int col, std::string name, std::string key) : Node(col), name(std::move(name)), key(std::move(key)) {}
  Value doEval(Ctx& c) const override;
  std::string name, key;
  std::vector<Arg> args;
  mutable std::atomic<const FnEntry*> cached{nullptr};
  mutable std::atomic<std::uint64_t> cachedGen{0};
};

// &name(...) and &(expr)(...): the function named by a text.
struct MacroCall final : Node {
  using Node::Node;
  Value doEval(Ctx& c) const override;
  NodePtr nameExpr;
  std::vector<Arg> args;
};

struct IIf final : Node {
  using Node::Node;
  Value doEval(Ctx& c) const override;
  NodePtr cond, then, otherwise;
};

struct PCount final : Node {
  using Node::Node;
  Value doEval(Ctx& c) const override;
};

// o:name, o:name(...).
struct Send final : Node {
  using Node::Node;
  Value doEval(Ctx& c) const override;
  bool assignable() const override { return !call; }
  void assign(Ctx& c, const Value& v) const override;
  RefPtr ref(Ctx& c) const override;
  NodePtr object;
  std::string name;
  bool call = false;
  std::vector<Arg> args;
};

struct Index final : Node {
  using Node::Node;
  Value doEval(Ctx& c) const override;
  bool assignable() const override { return true; }
  void assign(Ctx& c, const Value& v) const override;
  RefPtr ref(Ctx& c) const override;
  NodePtr base, index;
};

enum class Op { Add, Sub, Mul, Div, Mod, Pow, Eq, ExactEq, Ne, Lt, Le, Gt, Ge, Contains, Neg, Plus, Not };

struct Unary final : Node {
  Unary(int col, Op op, NodePtr x) : Node(col), op(op), x(std::move(x)) {}
  Value doEval(Ctx& c) const override;
  Op op;
  NodePtr x;
};

struct Binary final : Node {
  Binary(int col, Op op, NodePtr a, NodePtr b) : Node(col), op(op), a(std::move(a)), b(std::move(b)) {}
  Value doEval(Ctx& c) const override;
  Op op;
  NodePtr a, b;
};

struct Logic final : Node {
  Logic(int col, bool isAnd, NodePtr a, NodePtr b) : Node(col), isAnd(isAnd), a(std::move(a)), b(std::move(b)) {}
  Value doEval(Ctx& c) const override;
  bool isAnd;
  NodePtr a, b;
};

struct Assign final : Node {
  Assign(int col, NodePtr target, NodePtr value) : Node(col), target(std::move(target)), value(std::move(value)) {}
  Value doEval(Ctx& c) const override;
  NodePtr target, value;
};

}  // namespace rt::lang::detail

namespace rt::lang {

class Code {
 public:
  Text source;
  detail::NodePtr root;
  bool blockLiteral = false;  // the whole text is one block literal
};

namespace detail {
// Parses source into a Code (throws rt::Error Syntax with the column).
std::shared_ptr<Code> parse(const Text& source);
// Applies an operator of the value layer.
Value applyBinary(Op op, const Value& a, const Value& b);
Value applyUnary(Op op, const Value& a);
// Runs a compiled text in a context.
Value runCode(const CodePtr& code, int area);
// The block that compileBlock answers for compiled code.
BlockPtr blockOf(const CodePtr& code);
// Lower-case key of a runtime name.
std::string nameKey(std::string_view name);
// Variables as the evaluator reaches them (keys are lower case).
bool readVariable(std::string_view key, Value& out);
void writeVariable(std::string_view key, const Value& v);
RefPtr variableRefByKey(std::string_view key, std::string_view name);
// How deep this thread is in functions and methods called by program texts.
int nativeDepth();
// handleError for a fault met while evaluating program text: one under an OwnErrorsToCaller at any
// depth of calls below it goes to the caller.
bool handleTextError(Error& e);
// A block made by a block literal, as WrapMadeBlocks has it.
BlockPtr madeBlock(BlockPtr b);
}  // namespace detail

}  // namespace rt::lang
