#pragma once
// Program texts: compile once (cached by text), evaluate against public and private variables,
// the fields of work areas and registered functions, classes and objects.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rt/value/error.h"
#include "rt/value/object.h"
#include "rt/value/value.h"

namespace rt::lang {

class Code;  // a compiled program text
using CodePtr = std::shared_ptr<const Code>;

// ---- compiling and running
// Compiles an expression or expression list, or a code block "{|a| ...}" (which then evaluates to
// a block). Cached by the exact text; throws rt::Error (ErrorCode::Syntax, with column) when the
// text does not compile.
CodePtr compile(const Text& source);
// Runs compiled code. contextArea: the work area whose fields bare names find first (0: the
// selected area at the time of the run; an index key passes the index's own area).
Value run(const CodePtr& code, int contextArea = 0);
// Compiles a text that may only compute a value, as an index key: literals, field references
// (name, alias->name), operators, IIf and the runtime's value functions (Str, Upper, DToS, SubStr
// ...). Any other function, an assignment, a macro, a block, a method call or M-> is refused with
// rt::Error (Syntax, with column) that says what was refused.
CodePtr compileKey(const Text& source);
// Compiles (cached) and runs.
Value evaluate(const Text& source, int contextArea = 0);
// Compiles the text as a block and returns it; a text that is not a block literal becomes a block
// without parameters that evaluates the expression.
BlockPtr compileBlock(const Text& source);
// The runtime's Type(): the type letter of what the text would evaluate to ("C", "N", "D", "L",
// "A", "B", "O", "M" for a memo field, "U" for NIL), "UE" when it does not compile and "UI" when
// it fails while it runs. The error handler is not involved.
Text typeOf(const Text& source);
// The "&" indirection of descriptions: a text beginning with "&" stands for the value of the
// expression after the "&"; any other text stands for itself.
Value expandMacro(const Text& text);
// Number of texts the compile cache holds at most (the oldest go first).
void setCompileCacheLimit(std::size_t limit);
std::size_t compileCacheSize();

// ---- variables
// Publics live until the end. With a default the value is assigned on every declaration; without,
// the variable is created with .F. only when it does not exist yet.
void declarePublic(std::string_view name, std::optional<Value> dflt = std::nullopt);
// Declares privates for everything the creating C++ function calls; released by the destructor
// (also on exceptions). Frames nest per thread.
class PrivateFrame {
 public:
  PrivateFrame();
  ~PrivateFrame();
  PrivateFrame(const PrivateFrame&) = delete;
  PrivateFrame& operator=(const PrivateFrame&) = delete;
  // Declared without a value a private exists and is NIL.
  void declare(std::string_view name, Value v = {});
  // Whether code outside this frame sees the name: a public, or a private of an older frame.
  bool existsOutside(std::string_view name) const;

 private:
  std::size_t depth_;  // this frame's place in the thread's stack of frames
};
bool variableExists(std::string_view name);  // private or public
// The visible private, else the public; throws (ErrorCode::NoVariable) when neither exists.
Value getVariable(std::string_view name);
// The variable's value, NIL when no private or public of that name exists.
Value variableOrNil(std::string_view name);
// Sets the visible private or public; otherwise creates a private in the innermost frame.
void setVariable(std::string_view name, const Value& v);
// A reference to the variable that the name resolves to now.
RefPtr variableRef(std::string_view name);
// Removes every public (tests; a new program run), then frees the arrays that only held each
// other (collectArrayCycles).
void resetVariables();

// ---- references (by @ and the data links of controls)
// A field of a work area (0: the selected area at the time of each read or write).
RefPtr fieldRef(int area, std::string_view name);
// A member variable of an object.
RefPtr memberRef(const ObjectPtr& object, std::string_view name);
// Element i (1-based) of an array; the reference keeps the array alive.
RefPtr elementRef(const ArrayPtr& array, std::size_t index);
// The place that an assignable program text names: a variable, alias->field, o:member, a[i] or
// &name. Throws rt::Error when the text does not compile or names nothing assignable.
RefPtr makeRef(const Text& source);

// ---- functions and classes
using NativeFn = std::function<Value(Args&)>;
void registerFunction(std::string_view name, NativeFn fn);
bool functionExists(std::string_view name);
// Throws rt::Error (ErrorCode::NoFunction) when the function is unknown.
Value callFunction(std::string_view name, Args& args);
// A class reachable by name: Name() answers the class object, whose new(...) calls the factory with
// the arguments; isDerivedFrom/className work on instances through their ClassInfo. Class methods
// (Name():setLanguage(2)) are answered by the class object itself and get it as first argument.
using ClassFactory = std::function<ObjectPtr(Args&)>;
using ClassMethod = std::function<Value(const ObjectPtr& classObject, Args&)>;
using ClassMethods = std::vector<std::pair<std::string, ClassMethod>>;
void registerClass(std::string_view name, ClassFactory factory, ClassMethods classMethods = {});
// The class object that Name() answers; null when no class of that name is registered.
ObjectPtr classObject(std::string_view name);
// The runtime's built-in functions (values, arrays, Eval, Type ...). The registry makes them on
// first use; calling this again changes nothing.
void registerBuiltins();

// ---- work areas, as the database layer provides them (installed by it; none by default)
class FieldAccess {
 public:
  virtual ~FieldAccess() = default;
  virtual int selectedArea() = 0;
  virtual void selectArea(int area) = 0;
  // The area of an alias text or area number value (0 when there is none).
  virtual int areaOf(const Value& aliasOrNumber) = 0;
  // Field of area (0: selected). false when the area has no such field.
  virtual bool hasField(int area, std::string_view name) = 0;
  virtual bool getField(int area, std::string_view name, Value& out) = 0;
  // Throws rt::Error when the write is refused (no lock in shared use, no such field).
  virtual void putField(int area, std::string_view name, const Value& v) = 0;
  // A field's type letter (C N D L M) for Type(), or 0 when unknown.
  virtual char fieldType(int area, std::string_view name) = 0;
};
void setFieldAccess(FieldAccess* access);
FieldAccess* fieldAccess();

// ---- errors
// The word of the guard that stops program texts nesting runs without end (a block or a macro that
// runs itself) before the stack runs out.
inline constexpr std::string_view kNestedTooDeeply = "Program texts nested too deeply (endless recursion?)";
// What the handler decided: give the error back to the caller of the failing operation (it is
// rethrown), or go on with a default value (NIL) as the runtime's "ignore" does.
enum class ErrorAction { Throw, Default };
using ErrorHandler = std::function<ErrorAction(const Error&)>;
void setErrorHandler(ErrorHandler handler);
// Runs f; a runtime error inside goes to the handler. Used where an error must not escape (callbacks,
// program buttons): answers NIL when the handler did not want it rethrown.
Value guarded(const std::function<Value()>& f);
// Hands an error to the handler as the runtime does where an operation fails: true when the
// handler wants the default value (NIL) instead of the error. Each error is decided once.
bool handleError(Error& e);
// While it lives, errors of program texts on this thread go to the C++ caller without the handler
// (the caller catches and reports them itself, as Type() does).
class ErrorsToCaller {
 public:
  ErrorsToCaller();
  ~ErrorsToCaller();
  ErrorsToCaller(const ErrorsToCaller&) = delete;
  ErrorsToCaller& operator=(const ErrorsToCaller&) = delete;
};

// Likewise, but only for the faults of program text run meanwhile (a name that is nothing, a
// division by zero, a function that is not there, a wrong argument), the text's own and those of
// the blocks and texts the functions it calls run for it: a file or table that fails under it, and
// what the functions and methods it calls hand to the handler themselves (a question to retry),
// go to the handler as ever, and so does everything inside a window they open (ErrorsToHandler).
class OwnErrorsToCaller {
 public:
  OwnErrorsToCaller();
  ~OwnErrorsToCaller();
  OwnErrorsToCaller(const OwnErrorsToCaller&) = delete;
  OwnErrorsToCaller& operator=(const OwnErrorsToCaller&) = delete;

 private:
  int saved_;
};

// While it lives, OwnErrorsToCaller around it takes nothing: the events of a loop nested inside a
// program text's run (a window a called function opens) are handled as that window's own.
class ErrorsToHandler {
 public:
  ErrorsToHandler();
  ~ErrorsToHandler();
  ErrorsToHandler(const ErrorsToHandler&) = delete;
  ErrorsToHandler& operator=(const ErrorsToHandler&) = delete;

 private:
  int saved_;
};

// While it lives, every block a program text makes on this thread (a block literal evaluated) is
// handed to wrap, and the block wrap answers is the one made: a description row's statement gives
// the blocks it hands to controls the row's name.
using BlockWrap = std::function<BlockPtr(BlockPtr)>;
class WrapMadeBlocks {
 public:
  explicit WrapMadeBlocks(BlockWrap wrap);
  ~WrapMadeBlocks();
  WrapMadeBlocks(const WrapMadeBlocks&) = delete;
  WrapMadeBlocks& operator=(const WrapMadeBlocks&) = delete;

 private:
  BlockWrap saved_;
};

// A value as the command-line tools print it (UTF-8): texts as they are, numbers as LTrim(Str(n)),
// dates as DToC, .T./.F., NIL, arrays as {a, b}, objects by class name.
std::string displayValue(const Value& v);
// An error as the command-line tools report it on stderr.
std::string describeError(const Error& e);

}  // namespace rt::lang
