// rtcli eval [--data DIR] [--edition NAME] TEXT...: the texts in order, in one private frame.
#include <cstdio>

#include "rt/lang/lang.h"
#include "rtcli.h"

namespace rtcli {

int evalCommand(std::vector<std::string>& args) {
  SessionOptions options = takeSessionOptions(args);
  if (args.empty()) throw rt::Error(rt::ErrorCode::Argument, "rtcli eval: no program text given");
  startSession(options);
  rt::lang::PrivateFrame frame;
  for (const std::string& source : args) {
    rt::Text text;
    if (!rt::Text::tryFromUtf8(source, text))
      throw rt::Error(rt::ErrorCode::Argument, "Character not in code page 850", source);
    std::string out = display(rt::lang::evaluate(text));
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fputc('\n', stdout);
  }
  return 0;
}

}  // namespace rtcli
