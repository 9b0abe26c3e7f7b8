#include "rt/db/paths.h"

#include <sys/stat.h>

#include <filesystem>

#include "rt/db/settings.h"
#include "rt/sys/paths.h"
#include "rt/value/value.h"

namespace rt::db {

namespace fs = std::filesystem;

namespace {
std::string unify(std::string s) {
  for (auto& c : s)
    if (c == '\\') c = '/';
  return s;
}
bool hasExtension(const std::string& name) {
  auto slash = name.find_last_of('/');
  auto dot = name.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}
// The entry of dir whose name equals name ignoring case; exact match first.
std::string matchInDir(const std::string& dir, const std::string& name) {
  std::error_code ec;
  fs::path d = dir.empty() ? fs::path(".") : fs::path(dir);
  if (fs::exists(d / name, ec)) return name;
  std::string found;
  for (auto it = fs::directory_iterator(d, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string n = it->path().filename().string();
    if (namesEqual(n, name)) {
      if (found.empty() || n < found) found = n;  // two that differ only in case: take one stably
    }
  }
  return found.empty() ? name : found;
}
}  // namespace

std::string resolveFile(const std::string& nameIn, const char* ext, const char* op) {
  std::string name = nameIn;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  std::string u = unify(name);
  if (ext && *ext && !hasExtension(u)) name += ext;
  // Bare names live in the default directory; every part is matched without regard to case and
  // the result stays inside the allowed roots.
  return rt::sys::resolvePath(Text::fromUtf8(name), rt::sys::Base::Default, op).string();
}

bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string baseName(const std::string& pathIn) {
  std::string p = unify(pathIn);
  auto slash = p.find_last_of('/');
  if (slash != std::string::npos) p = p.substr(slash + 1);
  auto dot = p.find_last_of('.');
  if (dot != std::string::npos && dot > 0) p = p.substr(0, dot);
  return p;
}

std::string siblingWithExt(const std::string& path, const char* ext) {
  std::string p = unify(path);
  auto slash = p.find_last_of('/');
  auto dot = p.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p = p.substr(0, dot);
  std::string dir = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
  std::string file = (slash == std::string::npos ? p : p.substr(slash + 1)) + ext;
  return dir + matchInDir(dir, file);
}

}  // namespace rt::db
