// The database through program texts: fields by bare name and alias->field, the registered
// functions, index keys as program texts, notifications to clients, SDF tables and the
// record-copy services.
#include "fixture.h"
#include "rt/db/copy.h"
#include "rt/db/paths.h"
#include "rt/db/sdf.h"
#include "rt/lang/lang.h"
#include "rt/sys/files.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"

namespace rt::db::test {
namespace {

class LangDbTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    installLanguage();
    rt::lang::resetVariables();
  }
  Value ev(const std::string& utf8) { return rt::lang::evaluate(Text::fromUtf8(utf8)); }
  std::string evS(const std::string& utf8) { return ev(utf8).text().toUtf8(); }
};

TEST_F(LangDbTest, ProgramTextsCreateFillIndexAndSeek) {
  ev("DbCreate('best', {{'AUFTRNR','N',6,0},{'NAME','C',20,0},{'KENNZ','C',1,0},{'ZEILE','C',2,0}})");
  ev("DbUseArea(.T., , 'best', , .T.)");
  EXPECT_FALSE(ev("NetErr()").logical());
  const char* rows[][3] = {{"12", "Öztürk", "1"}, {"7", "abel", "2"}, {"12", "Zander", "1"}, {"100", "Meyer", "2"}};
  for (auto& r : rows) {
    ev("DbAppend()");
    rt::lang::setVariable("x", Value(std::stoi(r[0])));
    rt::lang::setVariable("n", Value(Text::fromUtf8(r[1])));
    ev("FieldPut(1, x), best->name := n");
    ev(std::string("kennz := '") + r[2] + "'");  // a bare name assigns a variable...
    ev(std::string("best->kennz := '") + r[2] + "'");  // ...alias->field writes the field
    ev("DbRUnlock()");
  }
  ev("DbCreateIndex('xname', 'Upper( name )', , .F.)");
  ev("DbCreateIndex('xaufauf', 'str(auftrnr,6,0) + kennz + zeile')");
  EXPECT_EQ(ev("OrdNumber()").num(), 2);
  EXPECT_TRUE(ev("DbSeek('    12')").logical());
  EXPECT_EQ(ev("RecNo()").num(), 1);
  EXPECT_EQ(evS("Trim(name)"), "Öztürk");
  ev("DbSkip()");
  EXPECT_EQ(ev("RecNo()").num(), 3);
  ev("OrdSetFocus(1)");
  EXPECT_TRUE(ev("DbSeek('ÖZ')").logical());  // German upper case in the key
  EXPECT_EQ(ev("best->auftrnr").num(), 12);
  EXPECT_EQ(ev("best->auftrnr").width(), 6);
  // The key text is kept in the file exactly as given.
  std::string x = readFile("xaufauf.ntx");
  EXPECT_NE(x.find("str(auftrnr,6,0) + kennz + zeile"), std::string::npos);
  // Fields read as blank values at end of file.
  ev("DbGoBottom(), DbSkip()");
  EXPECT_TRUE(ev("Eof()").logical());
  EXPECT_EQ(evS("name"), std::string(20, ' '));
  EXPECT_EQ(ev("LastRec()").num(), 4);
  // A write without the lock is refused in shared use.
  ev("DbGoto(2)");
  EXPECT_THROW(ev("best->name := 'X'"), Error);
  EXPECT_TRUE(ev("RLock()").logical());
  ev("best->name := 'X'");
  EXPECT_EQ(ev("DbRLockList()").arr().size(), 1u);
  ev("DbUnlock()");
  EXPECT_EQ(ev("DbRLockList()").arr().size(), 0u);
}

TEST_F(LangDbTest, StartUpIndexKeysAndDateKeys) {
  ev("DbCreate('HilfeTip', {{'LANG_ID','N',4,0},{'HELP_ID','N',4,0},{'TIP','C',30,0}})");
  ev("DbCreate('term', {{'DATUM','D',8,0},{'TX','C',40,0}})");
  ev("DbUseArea(.F., , 'hilfetip', , .F.)");
  ev("DbAppend(), lang_id := 1");  // a bare name assigns a variable, not the field
  ev("FieldPut(1, 49), FieldPut(2, 7)");
  ev("OrdCreate('xHTip', 'ID', 'StrZero(lang_id,4,0)+StrZero(help_id,4,0)', , .F.)");
  EXPECT_TRUE(ev("DbSeek('00490007')").logical());
  EXPECT_EQ(evS("OrdSetFocus()"), "ID");
  ev("DbUseArea(.F., , 'term', , .F.)");
  ev("DbAppend(), FieldPut(1, SToD('20040301')), FieldPut(2, 'Erster')");
  ev("DbAppend(), FieldPut(2, 'ohne Datum')");
  ev("DbCreateIndex('xterm', 'Str(Year(datum),4,0)+Str(Month(datum),2,0)+Str(day(datum),2,0)')");
  ev("DbGoTop()");
  EXPECT_EQ(ev("RecNo()").num(), 2);  // no date: year, month, day 0 sort first
  EXPECT_TRUE(ev("DbSeek('2004 3 1')").logical());
  EXPECT_EQ(ev("RecNo()").num(), 1);
  ev("DbCreateIndex('xdat', 'datum')");
  EXPECT_TRUE(ev("DbSeek(SToD('20040301'))").logical());
  EXPECT_EQ(dToS(dateFromYmd(2004, 3, 1)).bytes(), "20040301");  // one day numbering throughout
}

class Recorder : public Object {
 public:
  std::vector<int> codes;
  std::function<void(int)> onNotify;
  bool hasMethod(std::string_view n) const override { return namesEqual(n, "notify"); }
  Value callMethod(std::string_view n, Args& a) override {
    if (!namesEqual(n, "notify")) return Object::callMethod(n, a);
    EXPECT_EQ(a[0].num(), kDbNotification);
    codes.push_back(static_cast<int>(a[1].num()));
    if (onNotify) onNotify(static_cast<int>(a[1].num()));
    return {};
  }
};

TEST_F(LangDbTest, NotificationsInOrderWithSuspendCountingAndReset) {
  ev("DbCreate('n', {{'A','N',3,0}})");
  ev("DbUseArea(.F., , 'n', , .F.)");
  for (int i = 0; i < 3; ++i) ev("DbAppend()");
  auto rec = std::make_shared<Recorder>();
  rt::lang::setVariable("o", Value(rec));
  EXPECT_TRUE(ev("DbRegisterClient(o)").logical());
  ev("DbGoTop(), DbSkip(), DbSkip(0), DbGoBottom(), DbGoto(1)");
  EXPECT_EQ(rec->codes, (std::vector<int>{8, 11, 8, 9, 8, 9, 8, 10, 8, 9}));
  rec->codes.clear();
  ev("DbSuspendNotifications(), DbSuspendNotifications(), DbSkip()");
  ev("DbResumeNotifications(), DbSkip()");
  EXPECT_TRUE(rec->codes.empty());  // still suspended once
  ev("DbResumeNotifications(), DbSkip(-1)");
  EXPECT_EQ(rec->codes, (std::vector<int>{8, 9}));
  rec->codes.clear();
  ev("DbSuspendNotifications(), DbSuspendNotifications(), DbResetNotifications(), DbGoTop()");
  EXPECT_EQ(rec->codes, (std::vector<int>{8, 11}));
  // A client that writes on 8 writes into the record being left.
  rec->codes.clear();
  ev("DbGoto(1)");
  rec->onNotify = [](int code) {
    if (code == 8) areas().current().fieldPut(1, Value(42));
  };
  ev("DbSkip()");
  rec->onNotify = nullptr;
  ev("DbGoto(1)");
  EXPECT_EQ(ev("FieldGet(1)").num(), 42);
  // Registrations survive closing and reopening in the same area.
  ev("DbCloseArea(), DbUseArea(.F., , 'n', , .F.)");
  rec->codes.clear();
  ev("DbGoBottom()");
  EXPECT_EQ(rec->codes, (std::vector<int>{8, 10}));
  ev("DbDeRegisterClient(o)");
  rec->codes.clear();
  ev("DbGoTop()");
  EXPECT_TRUE(rec->codes.empty());
}

TEST_F(LangDbTest, SdfRoundTripKeepsBytesAndLineEnds) {
  ev("DbCreate('s_', {{'FNAME','C',8,0},{'POS','N',3,0},{'OK','L',1,0},{'TEXT','C',6,0}})");
  ev("DbUseArea(.F., , 's_', , .F.)");
  ev("DbAppend(), FieldPut(1,'s_best'), FieldPut(2,-5), FieldPut(3,.T.), FieldPut(4,'Grüße')");
  ev("DbAppend(), FieldPut(1,'bl_b'), FieldPut(2,12), FieldPut(4, Chr(213))");  // the euro byte
  ev("DbCopyTo('s_.toz', , , , , , , 'SDFDBE')");
  std::string sdf = readFile("s_.toz");
  EXPECT_EQ(sdf, "s_best   -5T" + cp("Grüße") + " \r\nbl_b     12F\xD5     \r\n");
  // Reading back through the composite engine, with LF-only lines and a trailing end mark.
  EXPECT_TRUE(buildEngine("SDFNTX", "SDFDBE", "NTXDBE"));
  EXPECT_EQ(engineCount(), 5);
  setEngineExtension("SDFNTX", true, "TOZ");
  setEngineExtension("SDFNTX", false, "XOZ");
  writeFile("s_.toz", "s_best   -5T" + cp("Grüße") + " \nbl_b     12F\xD5\n\x1A");
  ev("DbUseArea(.T., 'SDFNTX', 's_', 'SRC')");
  EXPECT_EQ(ev("LastRec()").num(), 2);
  EXPECT_EQ(ev("SRC->pos").num(), -5);
  EXPECT_EQ(ev("SRC->text").text().bytes(), cp("Grüße") + " ");
  ev("DbCreateIndex('xsrc', 'Upper(fname)')");
  EXPECT_TRUE(fileExists(path("xsrc.xoz")));
  ev("DbGoTop()");
  EXPECT_EQ(evS("Trim(fname)"), "bl_b");
  ev("DbCloseArea()");
  // A line longer than the layout is refused.
  writeFile("s_.toz", std::string(40, 'x') + "\r\n");
  EXPECT_THROW(ev("DbUseArea(.T., 'SDFNTX', 's_')"), Error);
}

TEST_F(LangDbTest, SdfWriterWritesEveryStoredTrueAsT) {
  // Other DBF tools store true as "Y" or in lower case; only T, t, Y, y are true.
  const Layout l({{"OK", 'L', 1, 0}, {"N", 'C', 1, 0}});
  SdfTable::write(path("l.txt"), l, {" Tt", " tt", " Yy", " yy", " Ff", " Nn", "  b", " ?q"});
  EXPECT_EQ(readFile("l.txt"), "Tt\r\nTt\r\nTy\r\nTy\r\nFf\r\nFn\r\nFb\r\nFq\r\n");
}

TEST_F(LangDbTest, RecordCopyServices) {
  ev("DbCreate('src', {{'NAME','C',10,0},{'NR','N',4,0},{'NOTIZ','M',10,0}})");
  ev("DbUseArea(.F., , 'src', , .T.)");
  const char* names[] = {"dora", "anton", "carl", "berta"};
  int i = 0;
  for (auto* n : names) {
    ev("DbAppend()");
    rt::lang::setVariable("n", Value(n));
    rt::lang::setVariable("i", Value(++i));
    ev("FieldPut(1, n), FieldPut(2, i), FieldPut(3, Replicate(n, 200))");
  }
  ev("DbGoto(2), RLock(), DbDelete(), DbUnlock()");
  rt::sys::set(rt::sys::Setting::Deleted, Value(true));
  // COPY TO with a field list and a condition.
  EXPECT_EQ(ev("DbCopyTo('dst', {'NR','NOTIZ'}, {|| nr > 1})").num(), 2);
  ev("DbUseArea(.T., , 'dst')");
  EXPECT_EQ(ev("FCount()").num(), 2);
  EXPECT_EQ(ev("LastRec()").num(), 2);
  ev("DbGoto(2)");
  EXPECT_EQ(ev("nr").num(), 4);
  EXPECT_EQ(ev("Len(notiz)").num(), 1000);
  ev("DbCloseArea(), DbSelectArea('src')");
  // Structure, extended structure and create from it.
  ev("DbCopyExtStruct('ext'), DbCreateFrom('neu', 'ext')");
  ev("DbUseArea(.T., , 'neu')");
  EXPECT_EQ(ev("Len(DbStruct())").num(), 3);
  EXPECT_EQ(evS("DbStruct()[3][2]"), "M");
  // APPEND FROM by field name (the hidden deleted record stays out).
  EXPECT_EQ(ev("DbAppendFrom('src')").num(), 3);
  ev("DbGoto(3)");
  EXPECT_EQ(evS("Trim(name)"), "berta");
  ev("DbCloseArea(), DbSelectArea('src')");
  // SORT descending by name.
  EXPECT_EQ(ev("DbSort('sorted', {'NAME/D'})").num(), 3);
  ev("DbUseArea(.T., , 'sorted')");
  EXPECT_EQ(evS("Trim(name)"), "dora");
  ev("DbGoBottom()");
  EXPECT_EQ(evS("Trim(name)"), "berta");
}

TEST_F(LangDbTest, LocateEvalFilterAndErase) {
  ev("DbCreate('w', {{'N','N',3,0}})");
  ev("DbUseArea(.F., , 'w', , .F.)");
  for (int i = 1; i <= 6; ++i) {
    rt::lang::setVariable("i", Value(i));
    ev("DbAppend(), FieldPut(1, i)");
  }
  EXPECT_TRUE(ev("Locate({|| n == 4})").logical());
  EXPECT_EQ(ev("RecNo()").num(), 4);
  EXPECT_TRUE(ev("Found()").logical());
  EXPECT_FALSE(ev("Locate({|| n == 9})").logical());
  EXPECT_TRUE(ev("Eof()").logical());
  rt::lang::setVariable("s", Value(0));
  ev("DbEval({|| s := s + n}, {|| n % 2 == 0})");
  EXPECT_EQ(ev("s").num(), 12);
  ev("DbSetFilter({|| n > 4}, 'n > 4'), DbGoTop()");
  EXPECT_EQ(ev("RecNo()").num(), 5);
  EXPECT_EQ(evS("DbFilter()"), "n > 4");
  ev("DbClearFilter(), DbGoTop()");
  EXPECT_EQ(ev("RecNo()").num(), 1);
  EXPECT_EQ(ev("FErase('" + path("w.dbf") + "')").num(), -1);  // open here, in another work area's use
  ev("DbCloseArea()");
  EXPECT_EQ(ev("FErase('" + path("w.dbf") + "')").num(), 0);
}

// A tool with an execute bit and no "#!" line is a program all the same (a shell runs it): no table,
// copy, index or erase a program text names replaces it. A table, memo and index an execute bit
// came with (copied from a stick) open, store, pack, get their index rebuilt, are made anew and
// erased as any.
TEST_F(LangDbTest, AnExecutableToolIsNeverWrittenATableWithAnExecuteBitIs) {
  const auto giveExecuteBit = [&](const std::string& name) {
    std::filesystem::permissions(path(name), std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec,
                                 std::filesystem::perm_options::add);
  };
  writeFile("sicherung.sh", "echo alt\n");
  giveExecuteBit("sicherung.sh");
  ev("DbCreate('w', {{'N','N',3,0}})");
  ev("DbUseArea(.T., , 'w', , .F.), DbAppend(), FieldPut(1, 7)");
  for (const char* text : {"DbCreate('sicherung.sh', {{'A','C',1,0}})", "DbCopyTo('sicherung.sh')",
                           "DbCopyTo('sicherung.sh', , , , , , , 'SDFDBE')"}) {
    SCOPED_TRACE(text);
    try {
      ev(text);
      ADD_FAILURE() << "not refused";
    } catch (const Error& e) {
      EXPECT_TRUE(e.description().starts_with(rt::sys::kProgramFileRefusal)) << e.description();
    }
    EXPECT_EQ(readFile("sicherung.sh"), "echo alt\n");
  }
  ev("DbGoto(1)");
  // An index is refused by the same word, and the area stays on its record (a window over it kept
  // showing the blank record the key is sized on).
  for (const char* text : {"DbCreateIndex('sicherung.sh', 'n')", "OrdCreate('sicherung.sh', 'x', 'n')"}) {
    SCOPED_TRACE(text);
    try {
      ev(text);
      ADD_FAILURE() << "not refused";
    } catch (const Error& e) {
      EXPECT_TRUE(e.description().starts_with(rt::sys::kProgramFileRefusal)) << e.description();
    }
    EXPECT_EQ(readFile("sicherung.sh"), "echo alt\n");
    EXPECT_EQ(ev("Str(RecNo()) + Str(n)").text().toUtf8(), "         1  7");
  }
  // Nor is one built over a file that is no index, and a key that fails leaves the area as well.
  writeFile("liste.txt", "Liste\n");
  EXPECT_THROW(ev("OrdCreate('liste.txt', 'x', 'n')"), Error);
  EXPECT_THROW(ev("OrdCreate('x', 'x', '1/0')"), Error);
  EXPECT_EQ(ev("Str(RecNo()) + Str(n)").text().toUtf8(), "         1  7");
  EXPECT_EQ(readFile("liste.txt"), "Liste\n");
  EXPECT_THROW(ev("FErase('" + path("sicherung.sh") + "')"), Error);
  EXPECT_EQ(readFile("sicherung.sh"), "echo alt\n");
  ev("DbCloseArea()");

  // A table under a tool's name is a program as well: never opened to be written, read as any.
  ev("DbCreate('werkzeug', {{'N','N',3,0}})");
  std::filesystem::rename(path("werkzeug.dbf"), path("werkzeug.sh"));
  giveExecuteBit("werkzeug.sh");
  const std::string tool = readFile("werkzeug.sh");
  for (const char* text : {"DbUseArea(.T., , 'werkzeug.sh', , .F.)", "DbUseArea(.T., , 'werkzeug.sh', , .T.)"}) {
    SCOPED_TRACE(text);
    try {
      ev(text);
      ADD_FAILURE() << "opened to be written";
    } catch (const Error& e) {
      EXPECT_TRUE(e.description().starts_with(rt::sys::kProgramFileRefusal)) << e.description();
    }
  }
  ev("DbUseArea(.T., , 'werkzeug.sh', , .T., .T.)");
  EXPECT_EQ(ev("LastRec()").num(), 0);
  ev("DbCloseArea()");
  EXPECT_EQ(readFile("werkzeug.sh"), tool);

  // What a program text stores in its tables never stays startable: the execute bit goes.
  const auto hasExecuteBit = [&](const std::string& name) {
    return (std::filesystem::status(path(name)).permissions() & std::filesystem::perms::owner_exec) !=
           std::filesystem::perms::none;
  };
  ev("DbCreate('kunden', {{'NAME','C',10,0},{'NOTIZ','M',10,0}})");
  ev("DbUseArea(.T., , 'kunden', , .F.), DbAppend(), FieldPut(1, 'Abel'), FieldPut(2, 'alt'), DbCreateIndex('kname', 'name')");
  ev("OrdCreate('kname.xoz', 'k', 'name')");
  ev("DbCloseArea()");
  for (const char* f : {"kunden.dbf", "kunden.dbt", "kname.ntx", "kname.xoz"}) giveExecuteBit(f);
  ev("DbUseArea(.T., , 'kunden', , .T., .T.)");
  ev("DbCloseArea()");
  EXPECT_TRUE(hasExecuteBit("kunden.dbf"));  // only read
  ev("DbUseArea(.T., , 'kunden', , .F.), OrdListAdd('kname')");
  ev("DbAppend(), FieldPut(1, 'Zander'), FieldPut(2, 'neu'), DbGoTop(), DbDelete(), DbCommit()");
  for (const char* f : {"kunden.dbf", "kunden.dbt", "kname.ntx"}) {
    SCOPED_TRACE(f);
    EXPECT_FALSE(hasExecuteBit(f));
  }
  ev("DbPack(), DbCreateIndex('kname', 'name'), OrdCreate('kname.xoz', 'k', 'name')");
  EXPECT_EQ(ev("LastRec()").num(), 1);
  EXPECT_TRUE(ev("DbSeek('Zander')").logical());
  EXPECT_EQ(evS("NOTIZ"), "neu");
  ev("DbCloseArea()");
  giveExecuteBit("kunden.dbf");
  ev("DbCreate('kunden', {{'NAME','C',10,0}})");
  ev("DbUseArea(.T., , 'kunden', , .F.)");
  EXPECT_EQ(ev("LastRec()").num(), 0);
  ev("DbCloseArea()");
  giveExecuteBit("kunden.dbf");
  EXPECT_EQ(ev("FErase('" + path("kunden.dbf") + "')").num(), 0);
}

}  // namespace
}  // namespace rt::db::test
