/*
 * Turns path texts into host paths and lists directories. toHost maps the text onto the roots,
 * matchCase then swaps its parts for their spelling on disk, and resolvePath runs both with a
 * check against the roots after each; directory() reaches the disk through resolvePath. The roots
 * live in one object behind a mutex, and the getters hand out copies. That mutex is not recursive,
 * so code holding it must not call toHost, startDirectory or drivesRoot. registerDataDirectory
 * makes no root check, because it is the step that widens the roots.
 */
#include "rt/sys/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cctype>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>

#include "rt/sys/internal.h"
#include "rt/sys/settings.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"

namespace fs = std::filesystem;

namespace rt::sys {
namespace {

fs::path currentDir() {
  std::error_code ec;
  fs::path p = fs::current_path(ec);
  // A working directory that cannot be read, for instance because it was removed, gives "/".
  return ec ? fs::path("/") : p;
}

// Lexically normal ("." and ".." folded, no empty parts), without a trailing separator (except for
// "/"). Done on the text in one pass: appending parts to a path one by one costs the square of
// their number.
fs::path clean(const fs::path& p) {
  const std::string& s = p.native();
  const bool absolute = !s.empty() && s.front() == '/';
  std::vector<std::string_view> parts;
  // The bound is <= so that the text after the last '/' is handled too, even when it is empty.
  // "/a/../../b" gives "/b", since a ".." above "/" is dropped, while a relative "../x" keeps its
  // "..".
  for (std::size_t i = 0; i <= s.size();) {
    std::size_t j = s.find('/', i);
    if (j == std::string::npos) j = s.size();
    const std::string_view part(s.data() + i, j - i);
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (!absolute)
        parts.push_back(part);
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k) out += '/';
    out += parts[k];
  }
  // A relative path that folds away, such as "a/..", becomes "." and not an empty path.
  if (out.empty()) out = ".";
  return fs::path(std::move(out));
}

// The mutex guards the three paths below it. Each is stored through clean or toHost, as within
// needs: a trailing separator would add an empty last part that no path below the root matches.
struct Roots {
  std::mutex m;
  fs::path start = clean(currentDir());
  std::optional<fs::path> drives;  // unset: the start directory
  std::vector<fs::path> data;
};
// Built on the first call, which is when the working directory is read as the default start; a
// later change of working directory does not move it.
Roots& roots() {
  static Roots r;
  return r;
}

// Upper-cased code page 850 form of a host name, for comparing without regard to case; nullopt
// when the name has a character the code page lacks (such a name only ever matches exactly).
std::optional<std::string> folded(std::string_view utf8) {
  Text t;
  if (!Text::tryFromUtf8(utf8, t)) return std::nullopt;
  return t.upper().bytes();
}

// The exact comparison comes first because a name outside the code page has no folded form and can
// match in no other way.
bool sameFolded(std::string_view a, std::string_view b) {
  if (a == b) return true;
  auto fa = folded(a), fb = folded(b);
  return fa && fb && *fa == *fb;
}

// Compares whole parts, not characters, so "/data2" is not within "/data". A path equal to the
// root counts as within it.
bool within(const fs::path& p, const fs::path& root, bool ignoreCase) {
  auto pi = p.begin();
  for (auto ri = root.begin(); ri != root.end(); ++ri, ++pi) {
    if (pi == p.end()) return false;
    if (ignoreCase ? !sameFolded(pi->native(), ri->native()) : pi->native() != ri->native()) return false;
  }
  return true;
}

bool allowed(const fs::path& p, bool ignoreCase) {
  Roots& r = roots();
  std::lock_guard lock(r.m);
  if (within(p, r.start, ignoreCase)) return true;
  if (r.drives && within(p, *r.drives, ignoreCase)) return true;
  for (const fs::path& d : r.data)
    if (within(p, d, ignoreCase)) return true;
  return false;
}

// isPathRefusal recognises a refusal by this description, so refusals pass one of the header's
// constants unchanged as the first argument.
Error pathError(const std::string& what, std::string_view operation, const Text& path) {
  return Error(ErrorCode::Open, what, std::string(operation), {Value(path)}, path.toUtf8());
}


// Each part of an absolute path found without regard to case, below the first that is missing
// kept as written. Each step looks only into the directory reached so far (through its descriptor),
// so the walk is linear in the number of parts.
fs::path matchCase(const fs::path& full, std::string_view operation, const Text& original) {
  std::string cur = full.root_path().native();
  // O_PATH is enough to look names up from a directory but not to list it, which is why the
  // listing below opens "." again for reading.
  int dir = ::open(cur.empty() ? "." : cur.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  auto closeDir = [&] {
    if (dir >= 0) ::close(dir);
    dir = -1;
  };
  // Once set it stays set: the remaining parts are appended as written without touching the disk.
  // With only "/srv/kova" present, "/srv/KOVA/New/x.dbf" becomes "/srv/kova/New/x.dbf".
  bool missing = false;
  for (auto it = full.begin(); it != full.end(); ++it) {
    if (it == full.begin() && full.has_root_path()) continue;
    const std::string& part = it->native();
    std::string name = part;
    struct stat st;
    // An exact name wins without a listing, even if another entry differs only in case. The link
    // itself is examined, so a dangling link still counts as present.
    if (!missing && (dir < 0 || ::fstatat(dir, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)) {
      std::vector<std::string> hits;
      auto f = folded(part);
      int listFd = f && dir >= 0 ? ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
      if (listFd >= 0) {
        // From here the stream owns listFd and closedir closes it; only when fdopendir fails does
        // the descriptor need closing by hand.
        std::unique_ptr<DIR, int (*)(DIR*)> d(::fdopendir(listFd), ::closedir);
        if (!d) ::close(listFd);
        while (d) {
          dirent* e = ::readdir(d.get());
          if (!e) break;
          std::string_view n = e->d_name;
          if (n == "." || n == "..") continue;
          auto fn = folded(n);
          if (fn && *fn == *f) hits.emplace_back(n);
        }
      }
      if (hits.size() > 1) {
        // No destructor closes dir, so it must be closed before the throw. Sorting makes the
        // message independent of the order in which readdir returns the entries.
        closeDir();
        std::sort(hits.begin(), hits.end());
        throw pathError("Ambiguous file name: \"" + hits[0] + "\" and \"" + hits[1] + "\" in " + cur +
                            " differ only in case",
                        operation, original);
      }
      if (hits.empty())
        missing = true;
      else
        name = hits[0];
    }
    if (!cur.empty() && cur.back() != '/') cur += '/';
    cur += name;
    if (!missing) {
      // Opened relative to the old descriptor, so that one may be closed only afterwards.
      int next = ::openat(dir, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      closeDir();
      dir = next;  // not a directory: the parts below it are missing
    }
  }
  closeDir();
  return fs::path(std::move(cur));
}

std::string trimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Host path before case matching and the confinement check.
fs::path toHost(const Text& path, Base base, std::string_view operation) {
  std::string s = trimRight(path.toUtf8());
  // Longer than any path the system can open: refused before any work on it.
  if (s.size() >= PATH_MAX) throw pathError(std::string(kTooLong), operation, path);
  // The system calls end a name at a NUL byte, which would let "..\0x" escape the checks below.
  if (std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
    throw pathError(std::string(kControl), operation, path);
  // Must come before the tests below, which look only for '/': "\\server\x" is caught as a network
  // path because it now starts with "//".
  std::replace(s.begin(), s.end(), '\\', '/');
  if (s.size() >= 2 && s[0] == '/' && s[1] == '/')
    throw pathError(std::string(kNetwork), operation, path);
  fs::path full;
  if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]))) {
    // "c:\KOVA\x.dbf" becomes <root>/C/KOVA/x.dbf. The leading slashes must go, because joining an
    // absolute path with "/" would discard the drives root. "C:x" maps like "C:\x", as there is no
    // current directory per drive.
    std::string rest = s.substr(2);
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    full = drivesRoot() / std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])))) / rest;
  } else if (!s.empty() && s[0] == '/') {
    // A single leading slash means a path of the host itself; whether it may be used is left to
    // the caller's check.
    full = s;
  } else {
    fs::path dir = startDirectory();
    if (base == Base::Default && s.find('/') == std::string::npos) {
      Text dflt = defaultDirectory();
      // The default directory is itself a program path and may be relative. Resolving it with
      // Base::Start keeps this call from consulting the default again, so the recursion ends after
      // one level.
      if (!trimRight(dflt.bytes()).empty()) dir = toHost(dflt, Base::Start, operation);
    }
    full = dir / s;
  }
  // Folding ".." here lets within compare part by part; unfolded, "<root>/../x" would pass as
  // lying below the root.
  full = clean(full);
  // Measured again because joining a root can push a short text over the limit; each part also has
  // its own limit, NAME_MAX bytes.
  bool tooLong = full.native().size() >= PATH_MAX;
  for (auto it = full.begin(); !tooLong && it != full.end(); ++it) tooLong = it->native().size() > NAME_MAX;
  if (tooLong) throw pathError(std::string(kTooLong), operation, path);
  return full;
}

}  // namespace

fs::path startDirectory() {
  Roots& r = roots();
  std::lock_guard lock(r.m);
  return r.start;
}
void setStartDirectory(const fs::path& dir) {
  Roots& r = roots();
  std::lock_guard lock(r.m);
  // A relative directory is completed from the process's working directory, not from the previous
  // start directory.
  r.start = clean(fs::absolute(dir));
}
fs::path drivesRoot() {
  Roots& r = roots();
  std::lock_guard lock(r.m);
  // The fallback is chosen at each call, so without a drives root of its own the drive mapping
  // follows a later setStartDirectory.
  return r.drives ? *r.drives : r.start;
}
void setDrivesRoot(const fs::path& dir) {
  Roots& r = roots();
  std::lock_guard lock(r.m);
  if (dir.empty())
    r.drives.reset();
  else
    r.drives = clean(fs::absolute(dir));
}

void registerDataDirectory(const Text& dir) {
  if (trimRight(dir.bytes()).empty()) return;
  // Outside the try on purpose: a refused name is reported to the caller, and only the ambiguity
  // from matchCase is swallowed. Both calls precede the lock, since toHost takes the same mutex.
  fs::path host = toHost(dir, Base::Start, "Set");
  // A directory that exists in another case is registered as it is on disk.
  try {
    // The spelling on disk matters because resolvePath's second check compares with the roots
    // exactly.
    host = matchCase(host, "Set", dir);
  } catch (const Error&) {
    // ambiguous: keep the written form; opening files there reports the ambiguity
  }
  Roots& r = roots();
  std::lock_guard lock(r.m);
  if (std::find(r.data.begin(), r.data.end(), host) == r.data.end()) r.data.push_back(host);
}
bool isDataSetDirectory(const Text& dir, const std::vector<std::string>& files) {
  if (trimRight(dir.bytes()).empty()) return false;
  try {
    const fs::path host = matchCase(toHost(dir, Base::Start, "Set"), "Set", dir);
    std::error_code ec;
    // Fails for a missing directory and follows links, so the comparisons below see where the
    // directory really lies.
    const fs::path real = fs::canonical(host, ec);
    if (ec || !fs::is_directory(real, ec) || real == real.root_path()) return false;
    const fs::path start = fs::weakly_canonical(startDirectory(), ec);
    // Inside the start directory it opens nothing new; a missing table there is reported by its open.
    if (within(real, start, false)) return true;
    // A directory above the start directory would open everything beside it as well.
    if (within(start, real, false)) return false;
    // An ambiguous file name throws in matchCase and so ends as false; an empty list asks for
    // nothing and passes.
    for (const std::string& f : files)
      if (!fs::is_regular_file(matchCase(real / f, "Set", dir), ec)) return false;
    return true;
  } catch (const Error&) {
    return false;
  }
}

void clearDataDirectories() {
  Roots& r = roots();
  std::lock_guard lock(r.m);
  r.data.clear();
}
std::vector<fs::path> dataDirectories() {
  Roots& r = roots();
  std::lock_guard lock(r.m);
  return r.data;
}

// "daten" gives "daten\", "daten/sub" gives "daten/sub/", and a text mixing both separators gets
// "\".
Text dirPrefix(const Text& dir) {
  const std::string& b = dir.bytes();
  if (b.empty() || isSeparator(b.back())) return dir;
  bool slashOnly = b.find('/') != std::string::npos && b.find('\\') == std::string::npos;
  return Text::fromBytes(b + (slashOnly ? '/' : '\\'));
}

bool hasDirectoryPart(const Text& name) {
  const std::string& b = name.bytes();
  if (b.size() >= 2 && b[1] == ':') return true;
  return std::any_of(b.begin(), b.end(), isSeparator);
}

bool isJournalName(std::string_view name) {
  // The ending alone is not a journal name; at least one character must stand before it.
  if (name.size() <= kJournalEnding.size()) return false;
  const std::string_view end = name.substr(name.size() - kJournalEnding.size());
  return std::equal(end.begin(), end.end(), kJournalEnding.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Compares texts because other failures carry ErrorCode::Open too, such as matchCase's ambiguous
// name, which is a matter of the disk and gives false.
bool isPathRefusal(const Error& e) {
  if (e.code() != ErrorCode::Open) return false;
  const std::string_view d = e.description();
  return d == kPathOutside || d == kTooLong || d == kControl || d == kNetwork || d == kJournal;
}

fs::path resolvePath(const Text& path, Base base, std::string_view operation) {
  fs::path full = toHost(path, base, operation);
  const std::string outside(kPathOutside);
  // The first check ignores case and runs before the disk is searched, so a path outside is
  // refused unprobed. The second is exact, on the names found: with the root "/srv/app",
  // "/SRV/APP/x" passes the first, but fails the second if a separate "/SRV/APP" exists.
  if (!allowed(full, true)) throw pathError(outside, operation, path);
  fs::path found = matchCase(full, operation, path);
  if (!allowed(found, false)) throw pathError(outside, operation, path);
  if (isJournalName(full.filename().native()) || isJournalName(found.filename().native()))
    throw pathError(std::string(kJournal), operation, path);
  return found;
}

namespace {
// Matches without recursion: on a mismatch it returns to the latest "*" and lets it take one more
// character. For "*ab" against "aab", the "b" fails at index 1, mark moves from 0 to 1, and "ab"
// then matches the rest.
bool globMatch(std::string_view p, std::string_view n) {
  std::size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi, ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}
}  // namespace

bool wildcardMatch(const Text& pattern, const Text& name) {
  std::string p = pattern.upper().bytes(), n = name.upper().bytes();
  if (globMatch(p, n)) return true;
  // "SE8*.*" fails against "SE81" for want of a dot; with ".*" cut off, "SE8*" matches.
  return p.size() >= 2 && p.ends_with(".*") && n.find('.') == std::string::npos &&
         globMatch(std::string_view(p).substr(0, p.size() - 2), n);
}

std::vector<DirEntry> directory(const Text& spec, const Text& attributes) {
  const std::string& b = spec.bytes();
  std::size_t cut = 0;
  // Cuts after the last separator or the drive colon: "C:\KOVA\*.dbf" splits at 8, and "C:*.dbf"
  // into "C:" and "*.dbf".
  for (std::size_t i = 0; i < b.size(); ++i)
    if (isSeparator(b[i]) || (i == 1 && b[i] == ':')) cut = i + 1;
  Text pattern = Text::fromBytes(trimRight(b.substr(cut)));
  if (pattern.empty()) pattern = "*";
  // A refused directory throws here, unlike one that cannot be opened, which gives an empty list
  // below.
  fs::path dir = resolvePath(Text::fromBytes(b.substr(0, cut)), Base::Start, "Directory");

  std::string attr = attributes.upper().bytes();
  bool wantDirs = attr.find('D') != std::string::npos;
  bool wantHidden = attr.find('H') != std::string::npos;

  std::vector<DirEntry> out;
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) return out;
  while (dirent* e = ::readdir(d.get())) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    bool hidden = n.front() == '.';
    if (hidden && !wantHidden) continue;
    Text name;
    if (!Text::tryFromUtf8(n, name) || !wildcardMatch(pattern, name)) continue;
    struct stat st;
    // Follows links, so a link is listed as what it points to; a dangling one, or an entry removed
    // meanwhile, is skipped.
    if (::stat((dir / n).c_str(), &st) != 0) continue;
    bool isDir = S_ISDIR(st.st_mode);
    if ((isDir && !wantDirs) || (!isDir && !S_ISREG(st.st_mode))) continue;

    DirEntry de;
    de.name = name;
    de.size = isDir ? 0 : static_cast<std::uint64_t>(st.st_size);
    std::tm tm{};
    ::localtime_r(&st.st_mtime, &tm);
    de.date = rt::dateFromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    de.time = Text::fromBytes(twoDigits(tm.tm_hour) + ":" + twoDigits(tm.tm_min) + ":" + twoDigits(tm.tm_sec));
    std::string a;
    // Tells only of the owner's write bit, not whether this process may write. The letters keep a
    // fixed order, so a hidden read-only file gives "RHA".
    if (!(st.st_mode & S_IWUSR)) a += 'R';
    if (hidden) a += 'H';
    a += isDir ? 'D' : 'A';
    de.attributes = Text::fromBytes(a);
    out.push_back(std::move(de));
  }
  std::sort(out.begin(), out.end(), [](const DirEntry& x, const DirEntry& y) { return x.name < y.name; });
  return out;
}

Value directoryBuiltin(Args& args) {
  // A first argument that is not text lists the start directory with "*".
  Text spec = args[0].isText() ? args[0].text() : Text("*");
  Text attr = args.count() > 1 && args[1].isText() ? args[1].text() : Text();
  Array rowsOut;
  for (DirEntry& e : directory(spec, attr)) {
    rowsOut.push_back(Value::array({Value(e.name), Value(static_cast<double>(e.size)), Value(e.date),
                                    Value(e.time), Value(e.attributes)}));
  }
  return Value::array(std::move(rowsOut));
}

}  // namespace rt::sys
