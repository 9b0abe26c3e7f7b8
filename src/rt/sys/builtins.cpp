#include "rt/sys/builtins.h"

#include <vector>

#include "rt/sys/clock.h"
#include "rt/sys/files.h"
#include "rt/sys/paths.h"
#include "rt/sys/settings.h"
#include "rt/sys/textdevice.h"
#include "rt/value/error.h"
#include "rt/value/limits.h"

namespace rt::sys {
namespace {

constexpr long kHundredthsPerDay = 24L * 60 * 60 * 100;

const Text& textArg(Args& a, std::size_t i, const char* op) {
  if (!a[i].isText()) throw Error(ErrorCode::Argument, "Text expected", op, a.values());
  return a[i].text();
}

Value fileFn(Args& a) { return Value(fileExists(textArg(a, 0, "File"))); }

// As in the runtime: a file that cannot be read gives the empty text, a failed write .F.; a path
// outside the allowed directories stays an error.
Value memoRead(Args& a) {
  const Text& name = textArg(a, 0, "MemoRead");
  resolvePath(name, Base::Start, "MemoRead");
  try {
    return Value(readTextFile(name));
  } catch (const Error&) {
    return Value(Text());
  }
}
Value memoWrit(Args& a) {
  const Text& name = textArg(a, 0, "MemoWrit");
  Text content = a[1].isText() ? a[1].text() : Text();
  // A file another open holds (a table in use, an in-use marker) is not replaced under it, as a
  // table is not (DbCreate): its holder would go on with a file nobody else sees any more.
  const std::filesystem::path path = resolvePath(name, Base::Start, "MemoWrit");
  // Refused with a word, as a path outside the directories is, not as a failed write.
  refuseProgramFile(path, "MemoWrit");
  if (heldOpen(path)) return Value(false);
  try {
    writeTextFile(name, content);
    return Value(true);
  } catch (const Error&) {
    return Value(false);
  }
}

Value curDirFn(Args&) { return Value(curDir()); }
// At most a day: a longer wait is a mistake, not a pause.
Value sleepFn(Args& a) {
  auto n = limits::whole(a[0].num(), -kHundredthsPerDay, kHundredthsPerDay);
  if (!n) throw Error(ErrorCode::Argument, "Argument error", "Sleep", a.values());
  sleepHundredths(*n);
  return Value();
}
Value threadIdFn(Args&) { return Value(threadId()); }
Value nationMsgFn(Args& a) { return Value(nationMsg(static_cast<int>(a[0].num()))); }

const Builtin kBuiltins[] = {
    {"Set", setBuiltin},     {"Directory", directoryBuiltin}, {"File", fileFn},
    {"FExists", fileFn},     {"MemoRead", memoRead},          {"MemoWrit", memoWrit},
    {"CurDir", curDirFn},    {"Sleep", sleepFn},              {"ThreadID", threadIdFn},
    {"NationMsg", nationMsgFn},
};

}  // namespace

std::span<const Builtin> sysBuiltins() {
  static const std::vector<Builtin> all = [] {
    std::vector<Builtin> v(std::begin(kBuiltins), std::end(kBuiltins));
    for (const Builtin& b : deviceBuiltins()) v.push_back(b);
    return v;
  }();
  return all;
}

}  // namespace rt::sys
