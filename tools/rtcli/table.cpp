// rtcli dump [--data DIR] TABLE: structure and records (deleted ones marked "*"); a table whose
// length does not hold its header's records says so in a line "Damaged: ...", and is not changed.
// rtcli ntx [--data DIR] [--check] [--table TABLE] FILE: an index's header and keys in order; with
// --check, its integrity (and with --table, that it holds exactly the keys of the table's records).
#include <algorithm>
#include <cstdio>
#include <set>

#include "rt/db/db.h"
#include "rt/db/ntx.h"
#include "rtcli.h"

namespace rtcli {

namespace {
// Bytes of a field as readable text: code page 850 to UTF-8, control characters escaped.
std::string readable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += rt::Text::fromBytes(std::string(1, static_cast<char>(c))).toUtf8();
    }
  }
  return out;
}

void print(const std::string& s) {
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fputc('\n', stdout);
}
}  // namespace

int dumpCommand(std::vector<std::string>& args) {
  SessionOptions options = takeSessionOptions(args);
  if (args.size() != 1) throw rt::Error(rt::ErrorCode::Argument, "usage: rtcli dump [--data DIR] TABLE");
  startSession(options);
  if (!rt::db::useArea(false, "", args[0], "", true, true))
    throw rt::Error(rt::ErrorCode::Share, "table is held exclusively by another process", "dump", {}, args[0]);
  rt::db::WorkArea& wa = rt::db::areas().current();
  const rt::db::Layout& l = wa.table().layout();
  print("Table: " + wa.table().path());
  print("Records: " + std::to_string(wa.lastRec()));
  if (const auto& d = wa.table().damage()) {
    const std::string& what = d->description();
    print("Damaged: " + what.substr(what.rfind("damaged table: ", 0) == 0 ? 15 : 0));
  }
  print("Fields:");
  for (auto& f : l.fields())
    print("  " + f.name + " " + f.type + " " + std::to_string(f.len) + " " + std::to_string(f.dec));
  std::string rec;
  for (std::uint32_t r = 1; r <= wa.table().count(); ++r) {
    if (!wa.table().read(r, rec)) break;
    std::string line = std::to_string(r) + (rec[0] == '*' ? " *" : "  ");
    for (auto& f : l.fields()) {
      std::string v = rec.substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.len));
      if (f.type == 'M') v = wa.table().readMemo(v).bytes();
      line += "|" + readable(v);
    }
    print(line + "|");
  }
  return 0;
}

int ntxCommand(std::vector<std::string>& args) {
  bool check = false;
  std::string table;
  SessionOptions options = takeSessionOptions(args);
  for (size_t i = 0; i < args.size();) {
    if (args[i] == "--check") {
      check = true;
      args.erase(args.begin() + static_cast<long>(i));
    } else if (args[i] == "--table" && i + 1 < args.size()) {
      table = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
    } else {
      ++i;
    }
  }
  if (args.size() != 1)
    throw rt::Error(rt::ErrorCode::Argument, "usage: rtcli ntx [--data DIR] [--check] [--table TABLE] FILE");
  startSession(options);
  // Said at once, while another program's write holds the index (the wait is short).
  rt::db::setIndexWaitNotice([](const std::string& file) {
    std::fprintf(stderr, "Waiting: another program is writing %s\n", file.c_str());
    std::fflush(stderr);
  });
  std::string path = rt::db::indexPath(args[0]);
  std::uint32_t maxRecno = 0;
  if (!table.empty()) {
    if (!rt::db::useArea(false, "", table, "", true, true))
      throw rt::Error(rt::ErrorCode::Share, "table is held exclusively by another process", "ntx", {}, table);
    maxRecno = rt::db::areas().current().lastRec();
  }
  auto x = rt::db::NtxIndex::open(path, rt::db::OpenMode::ReadOnly);
  const rt::db::NtxInfo& in = x->info();
  print("Index: " + path);
  print("Key: " + in.keyExpr.toUtf8());
  print("Key size: " + std::to_string(in.keySize) + ", decimals: " + std::to_string(in.keyDec) +
        ", unique: " + (in.unique ? "yes" : "no") + (in.tag.empty() ? "" : ", tag: " + in.tag));
  if (!check) {
    x->forEach([](const rt::db::NtxEntry& e) { print(readable(e.key) + "|" + std::to_string(e.recno)); });
    return 0;
  }
  std::vector<std::string> problems = x->check(maxRecno);
  if (problems.empty() && !table.empty()) {
    // Every record's key must be there, and nothing else.
    rt::db::WorkArea& wa = rt::db::areas().current();
    wa.ordListClear();
    rt::db::Expr key = rt::db::compileIndexKey(in.keyExpr, wa.number(), path, "ntx");
    std::set<std::pair<std::string, std::uint32_t>> want, have;
    std::set<std::string> seen;
    rt::db::areas().current().goTo(1);
    for (std::uint32_t r = 1; r <= maxRecno; ++r) {
      wa.goTo(r);
      std::string k;
      {
        rt::db::AreaGuard g(wa.number());
        k = rt::db::keyText(key(), in.keySize, in.keyDec);
      }
      if (!in.unique || seen.insert(k).second) want.emplace(k, r);
    }
    x->forEach([&](const rt::db::NtxEntry& e) { have.emplace(e.key, e.recno); });
    std::vector<std::pair<std::string, std::uint32_t>> missing, extra;
    std::set_difference(want.begin(), want.end(), have.begin(), have.end(), std::back_inserter(missing));
    std::set_difference(have.begin(), have.end(), want.begin(), want.end(), std::back_inserter(extra));
    for (auto& m : missing) problems.push_back("record " + std::to_string(m.second) + " missing under its key \"" + readable(m.first) + "\"");
    for (auto& e : extra) problems.push_back("stale entry \"" + readable(e.first) + "\" for record " + std::to_string(e.second));
  }
  if (problems.empty()) {
    print("Check: ok");
    return 0;
  }
  for (auto& p : problems) print("Problem: " + p);
  return 1;
}

}  // namespace rtcli
