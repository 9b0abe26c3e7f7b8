#include "rt/sys/process.h"

#include <elf.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "rt/sys/paths.h"
#include "rt/value/error.h"

extern char** environ;

namespace rt::sys {

namespace {
int waitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

constexpr const char* kHeldEnding = ".held";

// The whole file's write lock on an open-file description: it stays while any descriptor of it is
// open, in this process or in a program started with it.
bool lockWhole(int fd) {
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &l) == 0;
}

// Start directories made and not yet handed to their program: directory -> its held lock.
std::mutex& heldMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, int>& heldDirectories() {
  static std::map<std::string, int> held;
  return held;
}

}  // namespace

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args, bool wait,
                         const std::filesystem::path& directory) {
  ProgramResult r;
  std::vector<std::string> owned;
  owned.reserve(args.size() + 1);
  owned.push_back(program);
  owned.insert(owned.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  std::string dir = (directory.empty() ? startDirectory() : directory).string();
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  // A start directory made for this program: the program holds it from now on.
  int held = -1;
  {
    std::lock_guard lock(heldMutex());
    if (auto it = heldDirectories().find(dir); it != heldDirectories().end()) {
      held = it->second;
      heldDirectories().erase(it);
    }
  }
  if (held >= 0) posix_spawn_file_actions_adddup2(&fa, held, held);
  // The program started gets the file-size signal back as it is by default (this one ignores it).
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t dflt;
  sigemptyset(&dflt);
  sigaddset(&dflt, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attr, &dflt);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  bool search = program.find('/') == std::string::npos;
  int rc = search ? ::posix_spawnp(&pid, program.c_str(), &fa, &attr, argv.data(), environ)
                  : ::posix_spawn(&pid, program.c_str(), &fa, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  if (held >= 0) ::close(held);
  if (rc != 0) {
    r.error = rc;
    return r;
  }
  r.started = true;
  if (wait) {
    r.exitCode = waitFor(pid);
  } else {
    std::thread([pid] { waitFor(pid); }).detach();
  }
  return r;
}

namespace fs = std::filesystem;

namespace {

// Programs that start their argument as a program.
const std::set<std::string>& launchers() {
  static const std::set<std::string> names = {
      "env", "xargs", "nohup", "nice", "timeout", "stdbuf", "setsid", "sudo", "doas", "su", "runuser", "chroot",
      "strace", "ltrace", "valgrind", "flock", "watch", "at", "batch", "systemd-run", "rlwrap", "bwrap", "firejail",
      "time", "ionice", "chrt", "taskset", "setpriv", "unshare", "nsenter", "pkexec", "sg", "fakeroot", "faketime",
      "catchsegv", "gdbtui", "cgexec", "torsocks", "proxychains"};
  return names;
}

// Programs that run the file named as their argument as a script, or start it as a program.
const std::set<std::string>& interpreterFamilies() {
  static const std::set<std::string> names = [] {
    std::set<std::string> n = {
      // shells
      "sh", "ash", "bash", "dash", "rbash", "zsh", "ksh", "mksh", "pdksh", "lksh", "oksh", "csh", "tcsh", "fish",
      "yash", "posh", "busybox", "toybox", "script",
      // script interpreters
      "perl", "python", "pypy", "ruby", "jruby", "irb", "node", "nodejs", "deno", "bun", "php", "php-cgi", "lua",
      "luajit", "texlua", "tclsh", "wish", "expect", "awk", "gawk", "mawk", "nawk", "original-awk", "sed", "gsed", "m4",
      "gm4", "dc", "guile", "racket", "scheme", "sbcl", "clisp", "ecl", "ocaml", "rscript", "r", "julia", "groovy",
      "jshell", "java", "scala", "kotlin", "dotnet", "pwsh", "powershell", "gnuplot", "octave", "gdb",
      // they run their argument through an interpreter, or what their working directory holds
      "prove", "perldoc", "cpan", "cpanm", "pytest", "py.test", "tox", "nox", "pip", "pydoc", "rake", "bundle",
      "gem", "npm", "npx", "yarn", "pnpm", "make", "gmake", "bmake", "pmake", "remake", "colormake", "ninja", "cmake",
      "ctest", "meson", "scons", "ant", "mvn", "gradle", "just", "invoke", "doit", "runghc", "runhaskell", "ghci"};
    n.insert(launchers().begin(), launchers().end());
    return n;
  }();
  return names;
}

// A program's name without its version: "python3.11" -> "python", "perl5.36.0" -> "perl",
// "lua5.4" -> "lua".
std::string withoutVersion(std::string name) {
  while (!name.empty() && (std::isdigit(static_cast<unsigned char>(name.back())) || name.back() == '.' ||
                           name.back() == '-' || name.back() == '_'))
    name.pop_back();
  return name;
}

// Whether the name is an interpreter's, in any case: as it is, without its version, or cut before
// its first digit. Distributions install interpreters under a version and a machine too
// ("perl5.36-x86_64-linux-gnu", "python3.11-dbg").
bool ofInterpreterFamily(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto known = [](const std::string& n) { return !n.empty() && interpreterFamilies().contains(n); };
  if (known(name) || known(withoutVersion(name))) return true;
  // The machine a distribution names ("-x86_64-linux-gnu") goes first.
  if (const auto os = name.find("-linux"); os != std::string::npos && os > 0) {
    const auto machine = name.rfind('-', os - 1);
    if (machine != std::string::npos && machine > 0 && known(withoutVersion(name.substr(0, machine)))) return true;
  }
  const auto digit = name.find_first_of("0123456789");
  return digit != std::string::npos && digit > 0 && known(withoutVersion(name.substr(0, digit)));
}

std::vector<fs::path> searchPath() {
  std::vector<fs::path> dirs;
  const char* path = std::getenv("PATH");
  std::stringstream in(path && *path ? path : "/usr/local/bin:/usr/bin:/bin");
  for (std::string d; std::getline(in, d, ':');)
    if (!d.empty()) dirs.emplace_back(d);
  return dirs;
}

bool executableFile(const fs::path& p) {
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// The interpreters installed on this machine, by their executables (links followed): every file
// of the search path and the usual directories whose name is of an interpreter family, and the
// login shells.
std::set<fs::path> installedInterpreters() {
  std::set<fs::path> found;
  std::error_code ec;
  const auto add = [&](const fs::path& p) {
    const fs::path real = fs::canonical(p, ec);
    if (!ec && executableFile(real)) found.insert(real);
  };
  std::vector<fs::path> dirs = searchPath();
  for (const char* d : {"/bin", "/usr/bin", "/usr/local/bin", "/sbin", "/usr/sbin"}) dirs.emplace_back(d);
  for (const fs::path& d : dirs)
    for (fs::directory_iterator it(d, ec), end; !ec && it != end; it.increment(ec))
      if (ofInterpreterFamily(it->path().filename().string())) add(it->path());
  std::ifstream shells("/etc/shells");
  for (std::string line; std::getline(shells, line);)
    if (!line.empty() && line[0] == '/') add(line);
  return found;
}

struct FileKey {
  dev_t dev;
  ino_t ino;
  bool operator==(const FileKey&) const = default;
};
std::optional<FileKey> fileKey(const fs::path& p) {
  struct stat st{};
  if (::stat(p.c_str(), &st) != 0) return std::nullopt;
  return FileKey{st.st_dev, st.st_ino};
}

// An executable's build id (the linker's note "GNU", type 3), which a copy keeps however its
// other bytes were changed; empty without one.
std::string buildId(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::string head(64 * 1024, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  if (head.rfind("\x7f" "ELF", 0) != 0) return {};
  static const std::string note("\x04\0\0\0\x14\0\0\0\x03\0\0\0GNU\0", 16);
  const auto at = head.find(note);
  if (at == std::string::npos || at + note.size() + 20 > head.size()) return {};
  return head.substr(at + note.size(), 20);
}

// What an executable file is made of, as far as it tells what it does: the libraries it links, the
// names of its dynamic symbols (those it offers and those it uses) and its code.
struct Shape {
  bool elf = false;
  bool readable = false;  // an ELF file whose make-up could be read
  std::set<std::string> needed;
  std::set<std::string> symbols;
  std::uint64_t code = 0;  // a hash over its executable sections
  bool operator==(const Shape&) const = default;
};

std::string wholeFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::string data(static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg())), '\0');
  in.seekg(0);
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  data.resize(static_cast<std::size_t>(in.gcount()));
  return data;
}

template <class Ehdr, class Shdr, class Sym, class Dyn>
void readShape(const std::string& f, Shape& s) {
  const auto fits = [&](std::uint64_t off, std::uint64_t len) { return off <= f.size() && len <= f.size() - off; };
  if (!fits(0, sizeof(Ehdr))) return;
  Ehdr eh;
  std::memcpy(&eh, f.data(), sizeof eh);
  if (eh.e_shentsize != sizeof(Shdr) || eh.e_shnum == 0 || !fits(eh.e_shoff, std::uint64_t(eh.e_shnum) * sizeof(Shdr)))
    return;
  std::vector<Shdr> sh(eh.e_shnum);
  std::memcpy(sh.data(), f.data() + eh.e_shoff, sh.size() * sizeof(Shdr));
  const auto text = [&](const Shdr& strtab, std::uint64_t at) -> std::optional<std::string> {
    if (strtab.sh_type != SHT_STRTAB || !fits(strtab.sh_offset, strtab.sh_size) || at >= strtab.sh_size) return std::nullopt;
    const char* b = f.data() + strtab.sh_offset + at;
    return std::string(b, strnlen(b, strtab.sh_size - at));
  };
  std::uint64_t h = 1469598103934665603ull, codeBytes = 0;
  for (const Shdr& x : sh) {
    if (x.sh_type == SHT_NOBITS || !fits(x.sh_offset, x.sh_size)) continue;
    if (x.sh_type == SHT_PROGBITS && (x.sh_flags & SHF_EXECINSTR)) {
      h = (h ^ std::hash<std::string_view>{}(std::string_view(f).substr(x.sh_offset, x.sh_size))) * 1099511628211ull;
      codeBytes += x.sh_size;
    } else if ((x.sh_type == SHT_DYNSYM || x.sh_type == SHT_DYNAMIC) && x.sh_link < sh.size()) {
      const Shdr& strtab = sh[x.sh_link];
      if (x.sh_type == SHT_DYNSYM) {
        for (std::uint64_t at = x.sh_offset; at + sizeof(Sym) <= x.sh_offset + x.sh_size; at += sizeof(Sym)) {
          Sym sym;
          std::memcpy(&sym, f.data() + at, sizeof sym);
          if (auto name = text(strtab, sym.st_name); name && !name->empty()) s.symbols.insert(*name);
        }
      } else {
        for (std::uint64_t at = x.sh_offset; at + sizeof(Dyn) <= x.sh_offset + x.sh_size; at += sizeof(Dyn)) {
          Dyn d;
          std::memcpy(&d, f.data() + at, sizeof d);
          if (d.d_tag == DT_NULL) break;
          if (d.d_tag == DT_NEEDED)
            if (auto name = text(strtab, d.d_un.d_val)) s.needed.insert(*name);
        }
      }
    }
  }
  s.code = codeBytes ? h : 0;
  s.readable = true;
}

// Shapes are kept while the file stays as it was: the installed interpreters are looked at on
// every judgement.
Shape shapeOf(const fs::path& p) {
  static std::mutex m;
  static std::map<fs::path, std::pair<std::array<std::int64_t, 3>, Shape>> known;
  struct stat st{};
  if (::stat(p.c_str(), &st) != 0) return {};
  const std::array<std::int64_t, 3> stamp{static_cast<std::int64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
                                          static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
  {
    std::lock_guard lock(m);
    if (auto it = known.find(p); it != known.end() && it->second.first == stamp) return it->second.second;
  }
  Shape s;
  const std::string f = wholeFile(p);
  if (f.size() >= EI_NIDENT && f.compare(0, 4, ELFMAG, SELFMAG) == 0) {
    s.elf = true;
    if (f[EI_DATA] == ELFDATA2LSB && f[EI_CLASS] == ELFCLASS64) readShape<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym, Elf64_Dyn>(f, s);
    else if (f[EI_DATA] == ELFDATA2LSB && f[EI_CLASS] == ELFCLASS32) readShape<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym, Elf32_Dyn>(f, s);
  }
  std::lock_guard lock(m);
  known[p] = {stamp, s};
  return s;
}

// A program that carries an interpreter: it links one's library, or offers or uses the entry
// points through which one runs a script.
bool carriesInterpreter(const Shape& s) {
  static const std::array<std::string_view, 21> libraries = {
      "libperl", "libpython", "libruby", "liblua", "libluajit", "libtcl", "libjim", "libguile", "libnode", "libjvm",
      "libphp", "libjulia", "libmono", "libR.so", "libmozjs", "libgjs", "libv8", "libecl", "libgauche", "libchicken",
      "libpypy"};
  static const std::array<std::string_view, 13> entries = {"Perl_", "PL_", "Py_", "PyRun_", "luaL_", "ruby_", "rb_eval",
                                                           "Tcl_", "scm_", "jl_", "zend_", "php_execute", "mrb_"};
  for (const std::string& n : s.needed)
    for (std::string_view l : libraries)
      if (n.starts_with(l)) return true;
  for (const std::string& n : s.symbols)
    for (std::string_view e : entries)
      if (n.starts_with(e)) return true;
  return false;
}

// The same program as another: the same code, or the same libraries and dynamic symbols (a copy
// with its notes changed or bytes added keeps both).
bool sameProgram(const Shape& a, const Shape& b) {
  if (!a.readable || !b.readable) return false;
  if (a.code && a.code == b.code) return true;
  return !a.symbols.empty() && a.needed == b.needed && a.symbols == b.symbols;
}

// FNV-1a, for a file name per installation.
std::string hashText(const std::string& s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

std::string installationKey() {
  std::error_code ec;
  const fs::path start = fs::weakly_canonical(startDirectory(), ec);
  return (ec ? startDirectory() : start).string();
}

// Where the choices of this installation are kept; empty without a home.
fs::path choicesFile() {
  fs::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home == '/') base = fs::path(home) / ".config";
  if (base.empty()) return {};
  return base / "sorvanta" / ("programme-" + hashText(installationKey()) + ".txt");
}

// A place a program text could write through the path rules is no place for a choice it must
// not make.
bool reachableByPathRules(const fs::path& p) {
  try {
    resolvePath(Text::fromUtf8(p.string()), Base::Start, "chosenProgram");
    return true;
  } catch (const Error&) {
    return false;
  }
}

// role -> program, of this installation.
std::vector<std::pair<std::string, std::string>> readChoices(const fs::path& file) {
  std::vector<std::pair<std::string, std::string>> out;
  std::ifstream in(file);
  std::string line;
  if (!std::getline(in, line) || line != "start\t" + installationKey()) return out;
  while (std::getline(in, line))
    if (const auto tab = line.find('\t'); tab != std::string::npos) out.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  return out;
}

}  // namespace

std::optional<fs::path> findProgram(const std::string& program) {
  if (program.empty()) return std::nullopt;
  std::error_code ec;
  if (program.find('/') != std::string::npos) {
    const fs::path real = fs::canonical(fs::absolute(startDirectory() / program, ec), ec);
    if (ec || !executableFile(real)) return std::nullopt;
    return real;
  }
  for (const fs::path& d : searchPath()) {
    const fs::path candidate = d / program;
    if (!executableFile(candidate)) continue;
    const fs::path real = fs::canonical(candidate, ec);
    if (!ec) return real;
  }
  return std::nullopt;
}

bool isInterpreter(const std::string& program) {
  if (ofInterpreterFamily(fs::path(program).filename().string())) return true;
  const auto real = findProgram(program);
  if (!real) return false;
  if (ofInterpreterFamily(real->filename().string())) return true;
  const Shape shape = shapeOf(*real);
  if (!shape.elf) return false;  // a script: its interpreter runs it, the argument stays data
  // An ELF file whose make-up cannot be read cannot be told from one: not taken.
  if (!shape.readable || carriesInterpreter(shape)) return true;
  // The same program under another name: a link, a hard link or a copy of an installed one, also
  // with its notes changed or bytes added.
  const std::optional<FileKey> key = fileKey(*real);
  const std::string id = buildId(*real);
  for (const fs::path& known : installedInterpreters())
    if (known == *real || (key && fileKey(known) == key) || (!id.empty() && buildId(known) == id) ||
        sameProgram(shapeOf(known), shape))
      return true;
  return false;
}

bool withinReachOfProgramTexts(const fs::path& file) {
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(fs::absolute(file, ec), ec);
  if (ec) return true;
  const auto inside = [&](const fs::path& dir) {
    std::error_code e;
    const fs::path root = fs::weakly_canonical(dir, e);
    if (e || root.empty()) return false;
    const auto [r, f] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    return r == root.end() || (std::next(r) == root.end() && r->empty());
  };
  std::vector<fs::path> roots = dataDirectories();
  roots.push_back(startDirectory());
  roots.push_back(drivesRoot());
  if (const fs::path temp = fs::temp_directory_path(ec); !ec) roots.push_back(temp);
  for (const fs::path& r : roots)
    if (inside(r)) return true;
  return reachableByPathRules(real);
}

ProgramJudgement judgeProgram(const std::string& program) {
  const auto real = findProgram(program);
  if (!real) return ProgramJudgement::Missing;
  if (withinReachOfProgramTexts(*real)) return ProgramJudgement::WithinReach;
  if (isInterpreter(program)) return ProgramJudgement::RunsFiles;
  // A script's interpreter is judged as the program (a script runs through the first one only).
  std::ifstream in(*real, std::ios::binary);
  std::string line;
  if (!std::getline(in, line) || !line.starts_with("#!")) return ProgramJudgement::Usable;
  std::stringstream words(line.substr(2));
  std::string interpreter;
  words >> interpreter;
  if (interpreter.empty() || interpreter.front() != '/') return ProgramJudgement::RunsFiles;
  const auto runner = findProgram(interpreter);
  if (!runner) return ProgramJudgement::Missing;
  if (withinReachOfProgramTexts(*runner)) return ProgramJudgement::WithinReach;
  if (shapeOf(*runner).elf == false) return ProgramJudgement::RunsFiles;
  std::vector<std::string> args;
  for (std::string w; words >> w;) args.push_back(w);
  // A word of the line that names a file program texts can write is run too ("sh FILE").
  for (const std::string& w : args)
    if (std::error_code ec; w.find('/') != std::string::npos && fs::exists(w, ec) && withinReachOfProgramTexts(w)) return ProgramJudgement::WithinReach;
  const std::string runnerName = withoutVersion(runner->filename().string());
  if (runnerName == "env") {
    // Only "env NAME": the program it finds on the search path. Its options may name another
    // program or split the line into more words.
    if (args.size() != 1 || args[0].front() == '-') return ProgramJudgement::RunsFiles;
    const auto target = findProgram(args[0]);
    if (!target) return ProgramJudgement::Missing;
    if (withinReachOfProgramTexts(*target)) return ProgramJudgement::WithinReach;
  } else if (launchers().contains(runnerName)) {
    return ProgramJudgement::RunsFiles;
  }
  return ProgramJudgement::Usable;
}

std::optional<fs::path> chosenProgramDirectory() {
  const fs::path file = choicesFile();
  if (file.empty()) return std::nullopt;
  const fs::path base = file.parent_path() / "start";
  std::error_code ec;
  fs::create_directories(base, ec);
  ::chmod(base.c_str(), 0700);
  if (ec || reachableByPathRules(base)) return std::nullopt;
  // A directory "<name>" lives while "<name>.held" is locked: by the process that made it until
  // it starts the program there, then by that program for its whole life. One nobody holds is
  // left over; an empty one goes. Desks sharing the configuration never remove another's.
  for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path held = it->path();
    if (held.extension() != kHeldEnding) continue;
    const int fd = ::open(held.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (lockWhole(fd)) {
      fs::path dir = held;
      dir.replace_extension();
      struct stat st{};
      if (::lstat(dir.c_str(), &st) != 0 || (S_ISDIR(st.st_mode) && ::rmdir(dir.c_str()) == 0)) ::unlink(held.c_str());
    }
    ::close(fd);
  }
  std::array<char, 256> host{};
  if (::gethostname(host.data(), host.size() - 1) != 0 || !host[0]) std::strcpy(host.data(), "localhost");
  std::string machine(host.data());
  std::replace(machine.begin(), machine.end(), '/', '_');
  std::string templ = (base / (machine + "-" + std::to_string(::getpid()) + "-XXXXXX" + kHeldEnding)).string();
  const int fd = ::mkostemps(templ.data(), static_cast<int>(std::strlen(kHeldEnding)), O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  fs::path dir(templ);
  dir.replace_extension();
  if (!lockWhole(fd) || ::mkdir(dir.c_str(), 0700) != 0) {
    ::unlink(templ.c_str());
    ::close(fd);
    return std::nullopt;
  }
  std::lock_guard lock(heldMutex());
  heldDirectories()[dir.string()] = fd;
  return dir;
}

std::optional<std::string> chosenProgram(const std::string& role) {
  const fs::path file = choicesFile();
  if (file.empty() || reachableByPathRules(file)) return std::nullopt;
  for (const auto& [r, program] : readChoices(file))
    if (r == role) return program;
  return std::nullopt;
}

void setChosenProgram(const std::string& role, const std::string& program) {
  const fs::path file = choicesFile();
  if (file.empty())
    throw Error(ErrorCode::Create, "No home directory to keep the choice of program in", "setChosenProgram");
  if (reachableByPathRules(file))
    throw Error(ErrorCode::Create, "The choice of program would be within reach of program texts", "setChosenProgram", {},
                file.string());
  if (program.find('\n') != std::string::npos || role.find('\t') != std::string::npos)
    throw Error(ErrorCode::Argument, "A program name of one line", "setChosenProgram", {}, file.string());
  auto choices = readChoices(file);
  std::erase_if(choices, [&](const auto& c) { return c.first == role; });
  choices.emplace_back(role, program);
  std::string text = "start\t" + installationKey() + "\n";
  for (const auto& [r, p] : choices) text += r + "\t" + p + "\n";
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  const fs::path tmp = file.string() + ".neu";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) throw osError(ErrorCode::Write, "The choice of program could not be written", errno, "setChosenProgram", tmp.string());
  }
  if (::rename(tmp.c_str(), file.c_str()) != 0)
    throw osError(ErrorCode::Write, "The choice of program could not be written", errno, "setChosenProgram", file.string());
}

ProgramResult runProgramText(const Text& program, const std::vector<Text>& args, bool wait) {
  std::vector<std::string> a;
  for (const Text& t : args) a.push_back(t.toUtf8());
  return runProgram(program.toUtf8(), a, wait);
}

}  // namespace rt::sys
