/*
 * Copies records and structures between tables. Copying, sorting and the extended structure first
 * build complete rows in memory (Row) and then hand them to writeRows, which creates the target,
 * so an unknown field name or a failing condition throws before the target is touched. subset
 * fixes the target layout together with a map back to the source fields, and rowOf fills a row
 * through that map. appendFrom runs the other way: it reads a source file record by record and
 * stores decoded values through the destination work area. gatherRecord checks its whole input
 * before it writes any of it.
 */
#include "rt/db/copy.h"

#include <algorithm>

#include "rt/db/db.h"
#include "rt/db/dbf.h"
#include "rt/db/paths.h"
#include "rt/db/sdf.h"
#include "rt/db/settings.h"
#include "rt/value/error.h"

namespace rt::db {

namespace {
// rec is a whole record in the target layout, deletion mark included. Memo fields in it stay blank
// until writeRows, because a memo reference exists only once the text is in the target's own memo
// file.
struct Row {
  std::string rec;
  std::vector<std::pair<int, Text>> memos;  // target field index (0-based), text
};

// The target layout (fields of src, in list order or all) and each target field's source index.
Layout subset(const Layout& src, const std::vector<std::string>& fields, std::vector<int>& from, const char* op) {
  std::vector<FieldDesc> out;
  from.clear();
  if (fields.empty()) {
    for (int i = 0; i < src.count(); ++i) {
      out.push_back(src.at(i));
      from.push_back(i);
    }
  } else {
    for (auto& n : fields) {
      int i = src.find(n);
      if (i < 0) throw Error(ErrorCode::Argument, "no field " + n, op);
      out.push_back(src.at(i));
      from.push_back(i);
    }
  }
  return Layout(std::move(out));
}

// Needs src to stand on a record. Field bytes are copied raw, without decoding; this works because
// each target field is a copy of its source field and so has the same type and length. Only the
// offsets differ: with A C5 before B N3 and only B copied, B's 3 bytes move from offset 6 to
// offset 1.
Row rowOf(WorkArea& src, const Layout& target, const std::vector<int>& from) {
  Row r;
  r.rec = target.blankRecord();
  // Byte 0 is the deletion mark, so a deleted record that gets this far stays deleted in the copy.
  r.rec[0] = src.recordBytes()[0];
  const Layout& sl = src.table().layout();
  for (size_t t = 0; t < from.size(); ++t) {
    const FieldDesc& sf = sl.at(from[t]);
    const FieldDesc& tf = target.at(static_cast<int>(t));
    // memoOf counts fields from 1, the Row index from 0. The source's reference bytes are not
    // copied, since they would point into the source's memo file.
    if (sf.type == 'M') r.memos.emplace_back(static_cast<int>(t), src.memoOf(from[t] + 1));
    else std::memcpy(r.rec.data() + tf.offset, src.recordBytes().data() + sf.offset, static_cast<size_t>(sf.len));
  }
  return r;
}

void writeRows(const std::string& file, const Layout& layout, const std::vector<Row>& rows, const std::string& engine,
               const char* op) {
  // The default engine stands in for an empty name. An engine that only handles orders, such as
  // NTXDBE, has dataKind 0 and is refused like an unknown one.
  const EngineInfo* e = findEngine(engine.empty() ? defaultEngine() : engine);
  if (!e || !e->dataKind) throw Error(ErrorCode::Argument, "unknown database engine " + engine, op);
  std::string path = tablePath(file, e->name, op);
  if (e->dataKind == 'S') {
    // Checked before the file is written, so a refused copy leaves an existing text file as it
    // was.
    if (layout.hasMemo()) throw Error(ErrorCode::Create, "a text table cannot hold memo fields", op, {}, path);
    std::vector<std::string> recs;
    recs.reserve(rows.size());
    for (auto& r : rows) recs.push_back(r.rec);
    SdfTable::write(path, layout, recs);
    return;
  }
  DbfTable::create(path, layout, op);
  auto t = DbfTable::open(path, OpenMode::Exclusive);
  for (auto& r : rows) {
    // The rows are const, so the memo references go into a copy. Each text is written first and
    // its reference patched in, so that the record is appended complete.
    std::string rec = r.rec;
    for (auto& [i, text] : r.memos) {
      const FieldDesc& f = layout.at(i);
      std::string ref = t->writeMemo({}, text);
      std::memcpy(rec.data() + f.offset, ref.data(), ref.size());
    }
    t->append(rec);
  }
  t->commit();
}

// A scope with a record number ignores the conditions, next and rest. A number that leads to end
// of file gives no rows, which is not an error.
std::vector<Row> collect(WorkArea& src, const Layout& target, const std::vector<int>& from, const CopyScope& s) {
  std::vector<Row> rows;
  if (s.record) {
    src.goTo(*s.record);
    if (!src.eof()) rows.push_back(rowOf(src, target, from));
    return rows;
  }
  src.eval([&] { rows.push_back(rowOf(src, target, from)); }, s.forCond, s.whileCond, s.next, s.rest);
  return rows;
}
}  // namespace

long copyTo(WorkArea& src, const std::string& file, const std::vector<std::string>& fields, const CopyScope& scope,
            const std::string& engine) {
  std::vector<int> from;
  Layout target = subset(src.table().layout(), fields, from, "DbCopyTo");
  auto rows = collect(src, target, from, scope);
  writeRows(file, target, rows, engine, "DbCopyTo");
  return static_cast<long>(rows.size());
}

// Values are decoded and put through fieldPut rather than copied as bytes, so the two tables may
// differ in field order and length.
long appendFrom(WorkArea& dst, const std::string& file, const std::vector<std::string>& fields, const std::string& engine) {
  const EngineInfo* e = findEngine(engine.empty() ? defaultEngine() : engine);
  if (!e || !e->dataKind) throw Error(ErrorCode::Argument, "unknown database engine " + engine, "DbAppendFrom");
  std::string path = tablePath(file, e->name, "DbAppendFrom");
  std::unique_ptr<Table> src;
  // A text file carries no description of its fields, so the destination's layout has to supply
  // one.
  if (e->dataKind == 'S') src = SdfTable::open(path, OpenMode::ReadOnly, &dst.table().layout());
  else src = DbfTable::open(path, OpenMode::ReadOnly);
  const Layout& sl = src->layout();
  const Layout& dl = dst.table().layout();
  // With source NAME C, AGE N and destination AGE N, NAME C the map is (0, 2), (1, 1).
  std::vector<std::pair<int, int>> map;  // source index, destination field number
  for (int i = 0; i < sl.count(); ++i) {
    const FieldDesc& f = sl.at(i);
    if (!fields.empty() && std::none_of(fields.begin(), fields.end(), [&](const std::string& n) { return namesEqual(n, f.name); }))
      continue;
    int d = dl.find(f.name);
    // A field with the same name but another type is skipped without an error, and the destination
    // field keeps what append gave it.
    if (d >= 0 && dl.at(d).type == f.type) map.emplace_back(i, d + 1);
  }
  bool hide = deletedHidden();
  long n = 0;
  std::string rec;
  // Taken once, so the loop has a fixed end even if the source grows meanwhile.
  std::uint32_t count = src->refreshCount();
  for (std::uint32_t r = 1; r <= count; ++r) {
    if (!src->read(r, rec)) break;
    if (hide && rec[0] == '*') continue;
    // Records appended before this throw are not taken back here.
    if (!dst.append()) throw Error(ErrorCode::Lock, "cannot lock the table to append", "DbAppendFrom", {}, dst.table().path());
    for (auto& [si, dn] : map) {
      const FieldDesc& f = sl.at(si);
      // In the record a memo field holds a 10-byte reference; the text itself comes from the
      // source's memo file.
      Value v = f.type == 'M' ? Value(src->readMemo(std::string_view(rec).substr(static_cast<size_t>(f.offset), 10)))
                              : decodeField(f, std::string_view(rec).substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.len)));
      dst.fieldPut(dn, v);
    }
    // Reached for a deleted source record only when deleted records are not hidden; the new record
    // then takes over the mark.
    if (rec[0] == '*') dst.deleteRecord();
    ++n;
  }
  dst.commit();
  return n;
}

// subset fills from as a by-product, and it is not needed here since no records follow. The empty
// engine name selects the default engine.
void copyStructure(WorkArea& src, const std::string& file, const std::vector<std::string>& fields) {
  std::vector<int> from;
  createTable(file, subset(src.table().layout(), fields, from, "DbCopyStruct"), {}, "DbCopyStruct");
}

void copyStructureExtended(WorkArea& src, const std::string& file) {
  Layout ext({{"FIELD_NAME", 'C', 10, 0}, {"FIELD_TYPE", 'C', 1, 0}, {"FIELD_LEN", 'N', 3, 0}, {"FIELD_DEC", 'N', 3, 0}});
  std::vector<Row> rows;
  for (auto& f : src.table().layout().fields()) {
    Row r;
    r.rec = ext.blankRecord();
    // FIELD_LEN has room for three digits, so a long character field is split over both numbers:
    // length 1000 is stored as FIELD_LEN 232 and FIELD_DEC 3, as 3 * 256 + 232 = 1000.
    // layoutFromExtended puts them together again, so the two must change as a pair.
    int len = f.type == 'C' ? f.len % 256 : f.len, dec = f.type == 'C' ? f.len / 256 : f.dec;
    encodeField(ext.at(0), Value::bytes(f.name), r.rec.data() + ext.at(0).offset);
    encodeField(ext.at(1), Value::bytes(std::string(1, f.type)), r.rec.data() + ext.at(1).offset);
    encodeField(ext.at(2), Value(len), r.rec.data() + ext.at(2).offset);
    encodeField(ext.at(3), Value(dec), r.rec.data() + ext.at(3).offset);
    rows.push_back(std::move(r));
  }
  // The engine is fixed whatever the default is, because layoutFromExtended looks for the file
  // under the same engine's extension.
  writeRows(file, ext, rows, "DBFNTX", "DbCopyExtStruct");
}

Layout layoutFromExtended(const std::string& extendedFile) {
  const std::string path = tablePath(extendedFile, "DBFNTX", "DbCreateFrom");
  std::unique_ptr<DbfTable> t;
  try {
    t = DbfTable::open(path, OpenMode::ReadOnly);
  } catch (const Error& e) {
    // Held by this program's own open, not another workstation's.
    if (e.code() == ErrorCode::Share) refuseOpenHere(path, ErrorCode::Open, "DbCreateFrom");
    // Also reached after a share conflict when the table is not open in this program, since
    // refuseOpenHere then returns.
    throw;
  }
  const Layout& l = t->layout();
  int iName = l.find("FIELD_NAME"), iType = l.find("FIELD_TYPE"), iLen = l.find("FIELD_LEN"), iDec = l.find("FIELD_DEC");
  if (iName < 0 || iType < 0 || iLen < 0 || iDec < 0)
    throw Error(ErrorCode::Argument, "not a structure table (FIELD_NAME, FIELD_TYPE, FIELD_LEN, FIELD_DEC)", "DbCreateFrom", {}, t->path());
  std::vector<FieldDesc> fields;
  std::string rec;
  for (std::uint32_t r = 1; r <= t->count(); ++r) {
    t->read(r, rec);
    // A field can be left out of the new structure by deleting its row.
    if (rec[0] == '*') continue;
    auto get = [&](int i) {
      const FieldDesc& f = l.at(i);
      return decodeField(f, std::string_view(rec).substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.len)));
    };
    FieldDesc f;
    f.name = get(iName).text().bytes();
    std::string ty = get(iType).text().bytes();
    f.type = ty.empty() ? ' ' : ty[0];
    f.len = static_cast<int>(get(iLen).num());
    f.dec = static_cast<int>(get(iDec).num());
    // The reverse of the split in copyStructureExtended: 232 and 3 give length 1000 with no
    // decimals. For other types FIELD_DEC really is the number of decimals.
    if ((f.type == 'C' || f.type == 'c') && f.dec > 0) {
      f.len += f.dec * 256;
      f.dec = 0;
    }
    fields.push_back(std::move(f));
  }
  return Layout(std::move(fields));
}

void createFrom(const std::string& file, const std::string& extendedFile, const std::string& engine) {
  // The table to be made is judged before the structure is read: a table open here is refused
  // as such, whatever the structure table is.
  refuseOpenHere(tablePath(file, engine, "DbCreateFrom"), ErrorCode::Create, "DbCreateFrom");
  createTable(file, layoutFromExtended(extendedFile), engine, "DbCreateFrom");
}

// Each row gets one byte string made of all its keys, so a plain string comparison sorts by the
// first key, then the second, and so on.
long sortTo(WorkArea& src, const std::string& file, const std::vector<std::string>& keys,
            const std::vector<std::string>& fields, const CopyScope& scope) {
  std::vector<int> from;
  const Layout& sl = src.table().layout();
  Layout target = subset(sl, fields, from, "DbSort");
  struct Key {
    int field;
    bool desc, nocase;
  };
  std::vector<Key> ks;
  // Taken by value because the options are cut off. "NAME/DC" gives field NAME, descending and
  // ignoring case; other letters after the slash have no effect.
  for (auto k : keys) {
    bool desc = false, nocase = false;
    auto slash = k.find('/');
    if (slash != std::string::npos) {
      for (char c : k.substr(slash + 1)) {
        if (c == 'D' || c == 'd') desc = true;
        if (c == 'C' || c == 'c') nocase = true;
      }
      k = k.substr(0, slash);
    }
    // Looked up in the source layout, so a sort key need not be among the fields copied.
    int i = sl.find(k);
    if (i < 0) throw Error(ErrorCode::Argument, "no field " + k, "DbSort");
    ks.push_back({i, desc, nocase});
  }
  std::vector<std::pair<std::string, Row>> rows;  // sort key bytes, row
  auto add = [&] {
    std::string sk;
    for (auto& k : ks) {
      const FieldDesc& f = sl.at(k.field);
      // Each key part is asked for at the fixed width of its field, so the next key starts at the
      // same place in each row. Parts of varying width would shift the later keys against each
      // other.
      std::string b = keyText(src.fieldGet(k.field + 1), f.type == 'D' ? 8 : f.type == 'L' ? 1 : f.len, f.dec);
      if (k.nocase) b = Text::fromBytes(b).upper().bytes();
      // Inverting each byte turns the order round for this key alone: 'A' (65) becomes 190 and 'B'
      // (66) becomes 189, so B comes first. Strings compare their bytes as unsigned, which this
      // relies on. Upper-casing has to come before it, while the bytes are still text.
      if (k.desc)
        for (auto& c : b) c = static_cast<char>(255 - static_cast<unsigned char>(c));
      sk += b;
    }
    rows.emplace_back(std::move(sk), rowOf(src, target, from));
  };
  if (scope.record) {
    src.goTo(*scope.record);
    if (!src.eof()) add();
  } else {
    src.eval(add, scope.forCond, scope.whileCond, scope.next, scope.rest);
  }
  // Stable, so rows with equal keys keep the order in which the source delivered them.
  std::stable_sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<Row> out;
  out.reserve(rows.size());
  for (auto& r : rows) out.push_back(std::move(r.second));
  writeRows(file, target, out, {}, "DbSort");
  return static_cast<long>(out.size());
}

// Names are looked up one at a time: values ahead of an unknown name are already written when it
// throws. If a name occurs twice, the later value stands.
void replaceFields(WorkArea& wa, const std::vector<std::pair<std::string, Value>>& values) {
  for (auto& [name, v] : values) {
    int n = wa.fieldPos(name);
    if (n == 0) throw Error(ErrorCode::Argument, "no field " + name, "REPLACE", {v});
    wa.fieldPut(n, v);
  }
}

void gatherRecord(WorkArea& wa, const std::vector<Value>& values) {
  if (!wa.used()) throw Error(ErrorCode::Workarea, "Work area not in use", "RecordGather");
  // First pass, checks only: one bad element must not leave the record half filled.
  for (std::size_t i = 0; i < values.size(); ++i) {
    const Value& v = values[i];
    const std::string element = "element " + std::to_string(i + 1);
    // NIL and objects are passed over before the field count is looked at, so an array of five
    // values fits a table of three fields when the last two are NIL.
    if (v.isNil()) continue;
    if (v.isObject()) {
      if (!v.object()->hasMethod("getData"))
        throw Error(ErrorCode::Argument, element + " is an object without a data link", "RecordGather", {v});
      continue;
    }
    const int n = static_cast<int>(i) + 1;
    if (n > wa.fieldCount())
      throw Error(ErrorCode::Argument, element + ": " + wa.alias() + " has " + std::to_string(wa.fieldCount()) + " fields",
                  "RecordGather", {v});
    const FieldDesc& f = wa.field(n);
    // A field type outside these five accepts no value.
    const bool fits = f.type == 'C' || f.type == 'M' ? v.isText()
                      : f.type == 'N'                ? v.isNumber()
                      : f.type == 'D'                ? v.isDate()
                      : f.type == 'L'                ? v.isLogical()
                                                     : false;
    if (!fits)
      throw Error(ErrorCode::Argument, "data type error: field " + f.name + " (" + std::string(1, f.type) + ")",
                  "RecordGather", {v});
    // A trial encoding into a scratch buffer finds values too large for the field, and its error
    // is thrown again with the field's name. Memo text has no fixed width to test.
    if (f.type != 'M') {
      std::string bytes(static_cast<std::size_t>(f.len), ' ');
      try {
        encodeField(f, v, bytes.data());
      } catch (const Error& e) {
        throw Error(ErrorCode::Argument, "field " + f.name + ": " + e.description(), "RecordGather", {v});
      }
    }
  }
  // Second pass, in the same element order. An object receives no value here; its getData does the
  // storing.
  for (std::size_t i = 0; i < values.size(); ++i) {
    const Value& v = values[i];
    if (v.isNil()) continue;
    if (v.isObject()) {
      Args none;
      v.object()->callMethod("getData", none);
    } else {
      wa.fieldPut(static_cast<int>(i) + 1, v);
    }
  }
}

}  // namespace rt::db
