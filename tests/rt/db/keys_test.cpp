// Index key texts are data from files: they may read fields and compute values and nothing else,
// and a key that cannot be used names its index file. Errors name the operation that failed.
#include <filesystem>

#include "fixture.h"
#include "rt/db/ntx.h"
#include "rt/lang/lang.h"
#include "rt/value/error.h"

namespace rt::db::test {
namespace {

class KeyTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    installLanguage();
    rt::lang::resetVariables();
    ev("DbCreate('k', {{'NAME','C',10,0},{'NR','N',4,0}})");
    ev("DbUseArea(.T., , 'k', , .F.)");
    ev("DbAppend(), FieldPut(1, 'Abel'), FieldPut(2, 3)");
    ev("DbAppend(), FieldPut(1, 'Zorn'), FieldPut(2, 1)");
  }
  Value ev(const std::string& utf8) { return rt::lang::evaluate(Text::fromUtf8(utf8)); }
  // An index file written by some other program, with any key text in its header.
  void indexWithKey(const std::string& file, const std::string& key) {
    NtxIndex::build(path(file), NtxInfo{Text::fromUtf8(key), "", 10, 0, false}, "ABEL      ZORN      ", {1, 2});
  }
  Error errorOf(const std::string& text) {
    try {
      ev(text);
    } catch (const Error& e) {
      return e;
    }
    ADD_FAILURE() << text << ": no error";
    return Error(ErrorCode::Generic, "none");
  }
};

TEST_F(KeyTest, AKeyTextThatActsIsRefusedOnOpenAndNeverRuns) {
  const std::string acts[] = {
      "IIf(MemoWrit('pwned.txt', 'x'), NAME, NAME)",
      "NAME + IIf(FErase('k.dbf') == 0, '', '')",
      "(cX := 'y', NAME)",
      "&cMacro",
      "Eval({|| NAME})",
      "M->cName",
      "oObj:name",
      "Upper(NAME) + Str(Seconds())",
  };
  rt::lang::setVariable("cMacro", Value("MemoWrit('pwned.txt', 'x')"));
  for (const std::string& key : acts) {
    indexWithKey("evil.ntx", key);
    Error e = errorOf("OrdListAdd('evil')");
    EXPECT_EQ(e.code(), ErrorCode::Syntax) << key;
    EXPECT_EQ(e.filename(), path("evil.ntx")) << key;
    EXPECT_EQ(e.operation(), "OrdListAdd") << key;
    EXPECT_NE(e.description().find("may only read fields and compute values"), std::string::npos) << e.what();
    // The same text given to DbCreateIndex makes no file.
    e = errorOf("DbCreateIndex('made', \"" + key + "\")");
    EXPECT_EQ(e.filename(), path("made.ntx")) << key;
    EXPECT_EQ(e.operation(), "DbCreateIndex") << key;
    EXPECT_FALSE(std::filesystem::exists(path("made.ntx"))) << key;
  }
  EXPECT_FALSE(std::filesystem::exists(path("pwned.txt")));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned.txt"));
  EXPECT_TRUE(std::filesystem::exists(path("k.dbf")));
  // A key that only computes is fine, with IIf, operators and value functions.
  indexWithKey("good.ntx", "IIf(NR > 2, Upper(Left(NAME, 10)), PadR(Lower(AllTrim(NAME)), 10))");
  ev("OrdListAdd('good')");
  EXPECT_EQ(ev("OrdNumber()").num(), 1);
}

TEST_F(KeyTest, AKeyTextThatDoesNotCompileNamesTheIndexFile) {
  indexWithKey("broken.ntx", "(((((");
  Error e = errorOf("OrdListAdd('broken')");
  EXPECT_EQ(e.code(), ErrorCode::Syntax);
  EXPECT_EQ(e.filename(), path("broken.ntx"));
  EXPECT_EQ(e.operation(), "OrdListAdd");
  // The column stands with the key text it counts in, the operation after it.
  EXPECT_EQ(rt::lang::describeError(e),
            "Error BASE/30: index key \"(((((\" cannot be used: Syntax error: unexpected end of text (column 6): "
            "OrdListAdd (" + path("broken.ntx") + ")");
}

TEST_F(KeyTest, ErrorsNameTheOperationThatFailed) {
  const std::string outside = "/proc/no/such/dir/x";
  struct Case {
    std::string text, op;
  } cases[] = {
      {"DbCreate('" + outside + "', {{'A','C',1,0}})", "DbCreate"},
      {"DbCreateIndex('" + outside + "', 'NAME')", "DbCreateIndex"},
      {"OrdCreate('" + outside + "', 'T', 'NAME')", "OrdCreate"},
      {"DbCopyTo('" + outside + "')", "DbCopyTo"},
      {"DbSort('" + outside + "', {'NAME'})", "DbSort"},
      {"DbAppendFrom('" + outside + "')", "DbAppendFrom"},
      {"DbCopyStruct('" + outside + "')", "DbCopyStruct"},
      {"DbUseArea(.T., , '" + outside + "')", "DbUseArea"},
      {"OrdListAdd('" + outside + "')", "OrdListAdd"},
  };
  for (auto& c : cases) EXPECT_EQ(errorOf(c.text).operation(), c.op) << c.text;
}

}  // namespace
}  // namespace rt::db::test
