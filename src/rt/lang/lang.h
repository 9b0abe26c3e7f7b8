#pragma once
// Program texts: compile once (cached by text), evaluate against public and private variables,
// the fields of work areas and registered functions, classes and objects.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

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
// Compiles (cached) and runs.
Value evaluate(const Text& source, int contextArea = 0);
// Compiles the text as a block and returns it; a text that is not a block literal becomes a block
// without parameters that evaluates the expression.
BlockPtr compileBlock(const Text& source);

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
};
bool variableExists(std::string_view name);  // private or public
// The visible private, else the public; throws (ErrorCode::NoVariable) when neither exists.
Value getVariable(std::string_view name);
// Sets the visible private or public; otherwise creates a private in the innermost frame.
void setVariable(std::string_view name, const Value& v);
// A reference to the variable that the name resolves to now.
RefPtr variableRef(std::string_view name);
// Removes every public (tests; a new program run).
void resetVariables();

// ---- functions and classes
using NativeFn = std::function<Value(Args&)>;
void registerFunction(std::string_view name, NativeFn fn);
bool functionExists(std::string_view name);
// Throws rt::Error (ErrorCode::NoFunction) when the function is unknown.
Value callFunction(std::string_view name, Args& args);
// A class reachable by name: Name() answers the class object, whose new(...) calls the factory with
// the arguments; isDerivedFrom/className work on instances through their ClassInfo.
using ClassFactory = std::function<ObjectPtr(Args&)>;
void registerClass(std::string_view name, ClassFactory factory);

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
// What the handler decided: give the error back to the caller of the failing operation (it is
// rethrown), or go on with a default value (NIL) as the runtime's "ignore" does.
enum class ErrorAction { Throw, Default };
using ErrorHandler = std::function<ErrorAction(const Error&)>;
void setErrorHandler(ErrorHandler handler);
// Runs f; a runtime error inside goes to the handler. Used where an error must not escape (callbacks,
// program buttons): answers NIL when the handler did not want it rethrown.
Value guarded(const std::function<Value()>& f);

}  // namespace rt::lang
