/*
 * Sends text-mode output to a screen, a printer byte stream, both or neither, as the settings
 * stand at the moment of each positioning or output call. One process-wide Device holds the
 * cursor, the printer position and the open printer file, and the public functions that touch it
 * take its lock first. Screen text goes to the plugged-in writer and falls back to the hidden
 * screen. Printer bytes go through writeBytes, which opens the port target at the first byte,
 * while a named file is opened as soon as it is set. The printer position is only counted here,
 * never asked of the device.
 */
#include "rt/sys/textdevice.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "rt/sys/files.h"
#include "rt/sys/paths.h"
#include "rt/sys/settings.h"
#include "rt/value/error.h"

namespace rt::sys {

// ---------------------------------------------------------------- the hidden screen

void HiddenScreen::write(int row, int col, const Text& t) {
  // A start outside the screen drops the whole text, even when a negative column would let its end
  // reach column 0.
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return;
  std::string& line = rows_[row];
  // A row stays empty until its first write; filling it with blanks makes the replace below valid
  // at every column.
  if (line.size() != kCols) line.assign(kCols, ' ');
  // Five characters at column 78 give n = 2, so the row keeps its 80 characters.
  const std::size_t n = std::min<std::size_t>(t.size(), static_cast<std::size_t>(kCols - col));
  line.replace(static_cast<std::size_t>(col), n, t.bytes(), 0, n);
}

Text HiddenScreen::line(int row) const {
  if (row < 0 || row >= kRows || rows_[row].empty()) return Text::repeat(' ', kCols);
  return Text::fromBytes(rows_[row]);
}

void HiddenScreen::clear() {
  for (auto& r : rows_) r.clear();
}

HiddenScreen& hiddenScreen() {
  static HiddenScreen s;
  return s;
}

namespace {

// ---------------------------------------------------------------- device state

struct Device {
  // Recursive, so a screen writer called under the lock may itself call the device functions on
  // the same thread.
  std::recursive_mutex m;
  ScreenWriter screen;
  int row = 0, col = 0;    // the screen's cursor
  int prow = 0, pcol = 0;  // the printer's position
  int fd = -1;             // the printer file when open
  std::filesystem::path target;  // what "" or "LPT1" opens, or the named file
  bool named = false;            // a named file (made anew at Set) rather than the port
};
Device& dev() {
  static Device d;
  return d;
}

// Blanks are dropped wherever they stand and case is ignored, so " lpt1 " is the port, and so is a
// name of blanks only.
bool isPort(const Text& name) {
  std::string s;
  for (char c : name.bytes())
    if (c != ' ') s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s.empty() || s == "LPT1" || s == "LPT1:" || s == "PRN";
}

bool underDev(const std::filesystem::path& p) { return p.string().starts_with("/dev/"); }

// Opens the target for appending; device nodes are never created.
int openTarget(const std::filesystem::path& p) {
  int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY;
  // Without O_CREAT a missing node under /dev/ makes the open fail instead of leaving an ordinary
  // file there.
  if (!underDev(p)) flags |= O_CREAT;
  return ::open(p.c_str(), flags, 0644);
}

void closePrinter(Device& d) {
  if (d.fd >= 0) ::close(d.fd);
  d.fd = -1;
}

// The port target is worked out anew at each call, but an open descriptor stays in use until
// closePrinter.
std::filesystem::path currentTarget(Device& d) { return d.named ? d.target : portTarget(); }

void writeBytes(Device& d, const std::string& bytes) {
  // Empty output returns before the open, so it never creates the port file.
  if (bytes.empty()) return;
  if (d.fd < 0) {
    const std::filesystem::path p = currentTarget(d);
    // The port's file is the program's (or the user's) choice, a named one a program text's.
    if (d.named) refuseProgramFile(p, "DevOut");
    else if (!underDev(p) && isMadeAsProgram(p))
      throw Error(ErrorCode::Argument, std::string(kProgramFileRefusal) + ": no program text writes it", "DevOut", {},
                  p.string());
    d.fd = openTarget(p);
    if (d.fd < 0)
      throw Error(ErrorCode::Write, std::string("The printer cannot be written: ") + std::strerror(errno), "DevOut",
                  {}, p.string());
    dropExecuteBits(d.fd);
  }
  std::size_t done = 0;
  // write may take only part of the bytes; the loop goes on from done, and a signal's interruption
  // is simply tried again.
  while (done < bytes.size()) {
    const ssize_t n = ::write(d.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      throw Error(ErrorCode::Write, std::string("The printer cannot be written: ") + std::strerror(errno), "DevOut",
                  {}, currentTarget(d).string());
    done += static_cast<std::size_t>(n);
  }
}

struct Route {
  bool screen = false, printer = false;
};
Route route() {
  const Text device = set(Setting::Device).text();
  std::string u;
  for (char c : device.bytes())
    if (c != ' ') u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // "PRINTER" wins over both switches; with any other device Console and Printer count separately,
  // so both routes may be off.
  if (u == "PRINTER") return {false, true};
  return {set(Setting::Console).logical(), set(Setting::Printer).logical()};
}

// The printer's movement to row, col as bytes.
std::string positionBytes(Device& d, int row, int col) {
  // From row 2, column 5 to row 4, column 3 this gives two CR LF and three blanks; from row 4 to
  // row 1 a form feed and one CR LF. Each row change puts pcol at 0, so the blanks are counted
  // from the left edge.
  std::string out;
  row = std::max(0, row);
  col = std::max(0, col);
  if (row > d.prow) {
    for (int i = d.prow; i < row; ++i) out += "\r\n";
    d.pcol = 0;
  } else if (row < d.prow) {
    out += '\f';
    for (int i = 0; i < row; ++i) out += "\r\n";
    d.pcol = 0;
  }
  // Reached with a larger pcol only when the row stayed the same: CR goes back to the left edge
  // without a line feed.
  if (col < d.pcol) {
    out += '\r';
    d.pcol = 0;
  }
  out.append(static_cast<std::size_t>(col - d.pcol), ' ');
  d.prow = row;
  d.pcol = col;
  return out;
}

Text outputForm(const Value& v) {
  if (v.isText()) return v.text();
  if (v.isNumber()) return str(v);
  if (v.isDate()) return dToC(v.date());
  if (v.isLogical()) return Text(v.logical() ? "T" : "F");
  if (v.isNil()) return Text("NIL");
  return Text();
}

void screenWrite(Device& d, const Text& t) {
  if (!d.screen || !d.screen(d.row, d.col, t)) hiddenScreen().write(d.row, d.col, t);
  // The cursor moves by the full length even where the hidden screen cut the text off.
  d.col += static_cast<int>(t.size());
}

}  // namespace

void setScreenWriter(ScreenWriter w) {
  Device& d = dev();
  std::lock_guard lk(d.m);
  d.screen = std::move(w);
}

std::filesystem::path portTarget() {
  if (const char* env = std::getenv("SORVANTA_LPT1"); env && *env) return env;
  return startDirectory() / "lpt1.prn";
}

void printFileChanged(const Text& name) {
  Device& d = dev();
  std::lock_guard lk(d.m);
  if (isPort(name)) {
    closePrinter(d);
    d.named = false;
    d.target.clear();
    return;
  }
  const std::filesystem::path p = resolvePath(name, Base::Default, "Set");
  refuseProgramFile(p, "Set");
  // The new file is opened before the old one is closed: if this throws, the previous printer file
  // and its name stay in use.
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0)
    throw Error(ErrorCode::Create, std::string("The printer file cannot be made: ") + std::strerror(errno), "Set",
                {Value(static_cast<int>(Setting::PrintFile)), Value(name)}, p.string());
  dropExecuteBits(fd);
  closePrinter(d);
  d.fd = fd;
  d.named = true;
  d.target = p;
}

void devPos(int row, int col) {
  Device& d = dev();
  std::lock_guard lk(d.m);
  const Route r = route();
  // A route that is off keeps its position, so the screen cursor does not follow printer-only
  // output.
  if (r.screen) {
    d.row = row;
    d.col = col;
  }
  if (r.printer) writeBytes(d, positionBytes(d, row, col));
}

void devOut(const Value& v) {
  Device& d = dev();
  std::lock_guard lk(d.m);
  const Route r = route();
  const Text t = outputForm(v);
  if (r.screen) screenWrite(d, t);
  if (r.printer) {
    writeBytes(d, t.bytes());
    // Counted after the write, so a write that throws leaves the column as it was.
    d.pcol += static_cast<int>(t.size());
  }
}

// With the printer at row 40, setPrc(0, 0) makes a following devPos(2, 0) write two CR LF instead
// of a form feed.
void setPrc(int row, int col) {
  Device& d = dev();
  std::lock_guard lk(d.m);
  d.prow = std::max(0, row);
  d.pcol = std::max(0, col);
}

int pRow() {
  Device& d = dev();
  std::lock_guard lk(d.m);
  return d.prow;
}

int pCol() {
  Device& d = dev();
  std::lock_guard lk(d.m);
  return d.pcol;
}

// Goes to the printer whatever the route says, and opens the port target if it is not open yet.
void eject() {
  Device& d = dev();
  std::lock_guard lk(d.m);
  writeBytes(d, "\f");
  d.prow = d.pcol = 0;
}

// Answers from the file system's permissions without opening or creating anything; a file already
// open counts as yes.
bool isPrinter() {
  Device& d = dev();
  std::lock_guard lk(d.m);
  if (d.fd >= 0) return true;
  const std::filesystem::path p = currentTarget(d);
  std::error_code ec;
  if (std::filesystem::exists(p, ec)) return ::access(p.c_str(), W_OK) == 0;
  // A file not made yet: its directory must take it; a device node must exist.
  if (underDev(p)) return false;
  // A bare file name has no parent path, so the current directory is checked.
  const std::filesystem::path dir = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
  // A writable regular file is no place for a new file.
  return std::filesystem::is_directory(dir, ec) && ::access(dir.c_str(), W_OK) == 0;
}

// The plugged-in screen writer stays in place.
void resetTextDevice() {
  Device& d = dev();
  std::lock_guard lk(d.m);
  closePrinter(d);
  d.named = false;
  d.target.clear();
  d.row = d.col = d.prow = d.pcol = 0;
  hiddenScreen().clear();
}

namespace {
// An argument that is not a number counts as 0.
int intArg(Args& a, std::size_t i) { return a[i].isNumber() ? static_cast<int>(a[i].num()) : 0; }

const Builtin kDevice[] = {
    {"DevPos", [](Args& a) { devPos(intArg(a, 0), intArg(a, 1)); return Value(); }},
    {"DevOut", [](Args& a) { devOut(a[0]); return Value(); }},
    {"SetPRC", [](Args& a) { setPrc(intArg(a, 0), intArg(a, 1)); return Value(); }},
    {"PRow", [](Args&) { return Value(pRow()); }},
    {"PCol", [](Args&) { return Value(pCol()); }},
    {"Eject", [](Args&) { eject(); return Value(); }},
    {"IsPrinter", [](Args&) { return Value(isPrinter()); }},
};
}  // namespace

std::span<const Builtin> deviceBuiltins() { return kDevice; }

}  // namespace rt::sys
