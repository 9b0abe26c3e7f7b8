#pragma once
// What the runtime can tell about program texts without running them, and whether any ran.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rt/lang/lang.h"

namespace rt::lang {

// How many times program text has run so far (compiled code and blocks, nested runs each): what
// changed while none ran was done by the runtime's own code alone.
std::uint64_t programTextRuns();

// The functions a compiled text calls by name, as written, each once in order of appearance (a
// name a macro computes is not known before the run).
std::vector<std::string> calledFunctions(const CodePtr& code);
// The bare names a compiled text reads (a field of the current table or a variable), and those it
// assigns to, each once in order of appearance; block parameters are neither.
std::vector<std::string> readNames(const CodePtr& code);
// Also the variables assigned through M->name, and through a macro over a written-out name.
std::vector<std::string> assignedNames(const CodePtr& code);
// The variables read through M->name (not those assigned to), each once.
std::vector<std::string> memvarNames(const CodePtr& code);
// A written-out alias of a text: "best->name" (field "name"), "12->(expr)" (no field). The alias
// is as written: a name or an area number, empty for the current area (FIELD->name, _FIELD->name);
// a computed alias or field is left out.
struct AliasUse {
  std::string alias;
  std::string field;  // empty for alias->(expr)
  bool operator==(const AliasUse&) const = default;
};
std::vector<AliasUse> aliasUses(const CodePtr& code);
// A macro of a text: &name or &(expr) runs a text as code, &name(...) and &(expr)(...) call the
// function a text names (a field named by a macro is an AliasUse when its name is written out).
// text: what the macro stands for when the text writes it out (a text, or texts joined by "+"),
// trimmed; nullopt when only the run knows it (a variable's value, a computed text).
struct MacroUse {
  bool call = false;
  std::optional<std::string> text;  // code page 850 bytes
  bool assigned = false;            // the target of an assignment (&("cNeu") := 1)
};
std::vector<MacroUse> macroUses(const CodePtr& code);
// A call by name (a macro's name too, when written out) with its arguments as written: a literal's
// value (texts joined by "+" as one text), nil where an argument is computed or left out.
struct CallUse {
  std::string name;
  std::vector<Value> args;
};
std::vector<CallUse> calls(const CodePtr& code);
// The messages a text sends to a value written out (NIL:name, "abc":name()): no such value is an
// object, so each fails whenever it runs. Each name as written, once, in order of appearance.
std::vector<std::string> messagesToNoObject(const CodePtr& code);

}  // namespace rt::lang
