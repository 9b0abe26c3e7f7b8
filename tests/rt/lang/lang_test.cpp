#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include <pthread.h>

#include "rt/lang/inspect.h"
#include "rt/lang/lang.h"
#include "rt/sys/paths.h"
#include "rt/value/functions.h"
#include "rt/value/operators.h"

using namespace rt;
using namespace rt::lang;

namespace {

// Work areas as the database layer would offer them: area number, alias, fields.
class FakeFields : public FieldAccess {
 public:
  struct Area {
    std::string alias;
    std::map<std::string, Value, NameLess> fields;
    std::map<std::string, char, NameLess> types;
  };
  std::map<int, Area> areas;
  int selected = 0;

  int selectedArea() override { return selected; }
  void selectArea(int area) override { selected = area; }
  int areaOf(const Value& v) override {
    if (v.isNumber()) return areas.count(static_cast<int>(v.num())) ? static_cast<int>(v.num()) : 0;
    for (auto& [n, a] : areas)
      if (namesEqual(a.alias, v.text().view())) return n;
    return 0;
  }
  Area* area(int n) {
    auto it = areas.find(n ? n : selected);
    return it == areas.end() ? nullptr : &it->second;
  }
  bool hasField(int n, std::string_view name) override {
    Area* a = area(n);
    return a && a->fields.count(name);
  }
  bool getField(int n, std::string_view name, Value& out) override {
    Area* a = area(n);
    if (!a) return false;
    auto it = a->fields.find(name);
    if (it == a->fields.end()) return false;
    out = it->second;
    return true;
  }
  void putField(int n, std::string_view name, const Value& v) override {
    Area* a = area(n);
    if (!a || !a->fields.count(name)) throw Error(ErrorCode::NoVariable, "no such field", std::string(name));
    a->fields.find(name)->second = v;
  }
  char fieldType(int n, std::string_view name) override {
    Area* a = area(n);
    if (!a) return 0;
    auto it = a->types.find(name);
    return it == a->types.end() ? 0 : it->second;
  }
};

Value gZins(3);  // a class variable of TestKonto, read and set through its class methods

class Konto : public Object {
 public:
  Value saldo;
  bool alive = true;
  static const ClassInfo& info() {
    static ClassInfo ci = [] {
      ClassInfo c("TestKonto", &Object::staticClassInfo());
      c.field<Konto>("saldo", &Konto::saldo);
      c.method<Konto>("buche", [](Konto& k, Args& a) { k.saldo = op::add(k.saldo, a[0]); });
      c.method<Konto>("destroy", [](Konto& k, Args&) { k.alive = false; });
      return c;
    }();
    return ci;
  }
  const ClassInfo& classInfo() const override { return info(); }
  bool isAlive() const override { return alive; }
};

void registerTestFunctions() {
  static bool done = false;
  if (done) return;
  done = true;
  registerFunction("Zaehle", [](Args& a) { return Value(static_cast<int>(a.count())); });
  registerFunction("Verdopple", [](Args& a) {
    a.assign(0, op::mul(a[0], Value(2)));
    return a[0];
  });
  registerFunction("StrX", [](Args& a) { return Value(str(a[0], static_cast<int>(a[1].num()), static_cast<int>(a[2].num()))); });
  registerFunction("Rech3Eingabe", [](Args& a) { return Value::array(a.values()); });
  registerClass(
      "TestKonto",
      [](Args& a) {
        auto k = std::make_shared<Konto>();
        k->saldo = a[0];
        return k;
      },
      {{"setZins", [](const ObjectPtr& cls, Args& a) { gZins = a[0]; return Value(cls); }},
       {"zins", [](const ObjectPtr&, Args&) { return gZins; }}});
}

std::string show(const Value& v) {
  switch (v.type()) {
    case Type::Nil: return "NIL";
    case Type::Character: return "\"" + v.text().toUtf8() + "\"";
    case Type::Numeric: return lTrim(str(v)).toUtf8();
    case Type::Logical: return v.logical() ? ".T." : ".F.";
    case Type::Date: return dToC(v.date()).toUtf8();
    case Type::Array: {
      std::string s = "{";
      for (std::size_t i = 0; i < v.arr().size(); ++i) s += (i ? ", " : "") + show(v.arr()[i]);
      return s + "}";
    }
    case Type::Block: return "{||}";
    case Type::Object: return v.object()->className();
  }
  return "?";
}

std::string codeName(ErrorCode c) {
  switch (c) {
    case ErrorCode::Argument: return "Argument";
    case ErrorCode::Bound: return "Bound";
    case ErrorCode::NoVariable: return "NoVariable";
    case ErrorCode::NoFunction: return "NoFunction";
    case ErrorCode::NoMethod: return "NoMethod";
    case ErrorCode::Alias: return "Alias";
    case ErrorCode::ZeroDiv: return "ZeroDiv";
    case ErrorCode::Workarea: return "Workarea";
    default: return std::to_string(static_cast<int>(c));
  }
}

class Lang : public ::testing::Test {
 protected:
  FakeFields fields;

  void SetUp() override {
    registerTestFunctions();
    resetVariables();
    setErrorHandler(nullptr);
    auto& best = fields.areas[1];
    best.alias = "BEST";
    best.fields = {{"auftrnr", Value::number(4711, 6, 0)}, {"traeger", "j"}, {"name", "Ehemann"},
                   {"betrag", Value::number(12.5, 10, 2)}, {"notiz", "Text"}};
    best.types = {{"auftrnr", 'N'}, {"traeger", 'C'}, {"name", 'C'}, {"betrag", 'N'}, {"notiz", 'M'}};
    auto& auftr = fields.areas[3];
    auftr.alias = "AUFTR";
    auftr.fields = {{"auftrnr", Value::number(4711, 6, 0)}, {"kennz", "A"}, {"zeile", "01"}};
    fields.selected = 3;
    setFieldAccess(&fields);
    declarePublic("nFontR", Value("Arial"));
  }
  void TearDown() override {
    setFieldAccess(nullptr);
    setErrorHandler(nullptr);
    resetVariables();
  }

  // Runs one case in a fresh private frame; the result as the case file writes it.
  std::string outcome(const std::string& text) {
    PrivateFrame frame;
    frame.declare("cVariable", "auftrnr");
    frame.declare("b_g", "betrag");
    frame.declare("n", 1);
    frame.declare("aS", Value::array({"x", "y"}));
    frame.declare("cTx", "alt");
    frame.declare("oBEDA", "oBEDA");
    try {
      return show(evaluate(Text::fromUtf8(text)));
    } catch (const Error& e) {
      if (e.code() == ErrorCode::Syntax) return "syntax " + std::to_string(e.column);
      return "error " + codeName(e.code());
    }
  }
};

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  std::size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? "" : s.substr(i);
}

TEST_F(Lang, CasesFromTheTable) {
  std::ifstream in(LANG_CASES);
  ASSERT_TRUE(in) << LANG_CASES;
  std::string line;
  int lineNo = 0, cases = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (trimmed(line).empty() || trimmed(line)[0] == '#') continue;
    std::size_t sep = line.rfind(" => ");
    ASSERT_NE(sep, std::string::npos) << "line " << lineNo;
    std::string text = trimmed(line.substr(0, sep)), expected = trimmed(line.substr(sep + 4));
    SetUp();
    EXPECT_EQ(outcome(text), expected) << "line " << lineNo << ": " << text;
    ++cases;
  }
  EXPECT_GT(cases, 100);
}

// ---- scoping

TEST_F(Lang, PrivateShadowsPublicAndIsGoneAfterItsFrame) {
  declarePublic("cName", Value("öffentlich"));
  {
    PrivateFrame f;
    f.declare("cName", "privat");
    EXPECT_EQ(evaluate("cName").text(), Text("privat"));
    {
      PrivateFrame inner;  // a called function sees its caller's privates
      EXPECT_EQ(evaluate("cName").text(), Text("privat"));
      inner.declare("cName", "innen");
      EXPECT_EQ(evaluate("cName").text(), Text("innen"));
    }
    EXPECT_EQ(evaluate("cName").text(), Text("privat"));
  }
  EXPECT_EQ(evaluate("cName").text(), Text("öffentlich"));
}

TEST_F(Lang, UndeclaredAssignmentCreatesPrivateInInnermostFrameButSetsExistingPublic) {
  declarePublic("nPub", Value(1));
  {
    PrivateFrame outer;
    {
      PrivateFrame inner;
      evaluate("nNeu := 5, nPub := 2");
      EXPECT_EQ(evaluate("nNeu").num(), 5);
    }
    EXPECT_FALSE(variableExists("nNeu"));  // it lived in the inner frame
  }
  EXPECT_EQ(getVariable("nPub").num(), 2);  // no private was made for it
}

TEST_F(Lang, NilPrivateExistsAndHidesThePublic) {
  declarePublic("xWert", Value(7));
  PrivateFrame f;
  f.declare("xWert");
  EXPECT_TRUE(variableExists("XWERT"));
  EXPECT_TRUE(evaluate("xWert == NIL").logical());
  EXPECT_FALSE(variableExists("yWert"));
  EXPECT_THROW(getVariable("yWert"), Error);
}

TEST_F(Lang, PublicDeclarationWithAndWithoutDefault) {
  declarePublic("lSchalter");
  EXPECT_TRUE(getVariable("lSchalter").isLogical());
  EXPECT_FALSE(getVariable("lSchalter").logical());
  setVariable("lSchalter", true);
  declarePublic("lSchalter");  // without default: left as it is
  EXPECT_TRUE(getVariable("lSchalter").logical());
  declarePublic("lSchalter", Value(false));  // with default: assigned every time
  EXPECT_FALSE(getVariable("lSchalter").logical());
}

TEST_F(Lang, AssignmentToANameNeverWritesAField) {
  PrivateFrame f;
  evaluate("kennz := 'X'");
  EXPECT_EQ(fields.areas[3].fields["kennz"].text(), Text("A"));
  EXPECT_EQ(getVariable("kennz").text(), Text("X"));
  evaluate("auftr->kennz := 'Y'");
  EXPECT_EQ(fields.areas[3].fields["kennz"].text(), Text("Y"));
}

TEST_F(Lang, ContextAreaDecidesWhichFieldsBareNamesSee) {
  // A key text of area 1 while area 3 is selected (index keys run in their own area).
  EXPECT_EQ(evaluate("name", 1).text(), Text("Ehemann"));
  EXPECT_THROW(evaluate("name"), Error);
  EXPECT_EQ(evaluate("kennz").text(), Text("A"));
}

TEST_F(Lang, AliasExpressionRestoresTheSelectedArea) {
  EXPECT_EQ(evaluate("best->(name)").text(), Text("Ehemann"));
  EXPECT_EQ(fields.selected, 3);
  EXPECT_THROW(evaluate("best->(gibtsnicht)"), Error);
  EXPECT_EQ(fields.selected, 3);
}

TEST_F(Lang, PrivatesBelongToTheirThreadPublicsToAll) {
  declarePublic("cGemein", Value("alle"));
  PrivateFrame f;
  f.declare("cMein", "hier");
  bool seesPrivate = true;
  Text publicValue;
  std::thread t([&] {
    seesPrivate = variableExists("cMein");
    publicValue = evaluate("cGemein").text();
  });
  t.join();
  EXPECT_FALSE(seesPrivate);
  EXPECT_EQ(publicValue, Text("alle"));
}

TEST_F(Lang, ThreadsShareCompiledTextsAndPublics) {
  // The tool-tip thread runs texts while the GUI thread does: one cache, one registry, one set
  // of publics, privates of their own.
  setFieldAccess(nullptr);
  declarePublic("nBasis", Value(100));
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &wrong] {
      PrivateFrame f;
      f.declare("nEigen", t);
      for (int i = 0; i < 300; ++i) {
        Text text = Text::fromUtf8("nBasis + nEigen * " + std::to_string(i % 7));
        if (evaluate(text).num() != 100 + t * (i % 7)) ++wrong[t];
        if (evaluate("Eval({|x| x + nEigen}, 1)").num() != 1 + t) ++wrong[t];
        compile(Text::fromUtf8("1 + " + std::to_string(t * 1000 + i)));
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// ---- blocks

TEST_F(Lang, BlocksResolveFreeNamesWhenCalled) {
  BlockPtr b = compileBlock("{|| nDyn * 2}");
  {
    PrivateFrame f;
    f.declare("nDyn", 3);
    EXPECT_EQ((*b)().num(), 6);
  }
  {
    PrivateFrame f;
    f.declare("nDyn", 10);
    EXPECT_EQ((*b)().num(), 20);
  }
  EXPECT_THROW((*b)(), Error);
}

TEST_F(Lang, CompileBlockOfAnExpressionAndItsSource) {
  BlockPtr b = compileBlock("kennz + zeile");
  EXPECT_EQ((*b)().text(), Text("A01"));
  BlockPtr lit = compileBlock("{|x| x + 1}");
  EXPECT_EQ((*lit)(Args{Value(1)}).num(), 2);
  EXPECT_EQ(lit->source(), Text("{|x| x + 1}"));
}

TEST_F(Lang, DataLinkBlockTellsNoArgumentFromNil) {
  // The data link of controls: a call without argument reads, any call with one stores.
  PrivateFrame f;
  f.declare("cTx", "alt");
  BlockPtr link = compileBlock("{|x| IIf(PCount() == 0, cTx, cTx := x)}");
  EXPECT_EQ((*link)().text(), Text("alt"));
  EXPECT_TRUE((*link)(Args{Value()}).isNil());
  EXPECT_TRUE(getVariable("cTx").isNil());
}

TEST_F(Lang, RunawayRecursionIsAnErrorNotACrash) {
  PrivateFrame f;
  f.declare("bSelbst");
  evaluate("bSelbst := {|| Eval(bSelbst)}");
  EXPECT_THROW(evaluate("Eval(bSelbst)"), Error);
  // A stack smaller than the main thread's (a thread's, a build that pads its frames) ends such a
  // run by what is left of it, before the count does: a block and a macro that run themselves.
  struct Job {
    const char* text;
    std::string said;
  };
  for (const char* text : {"bSelbst := {|| Eval(bSelbst)}, Eval(bSelbst)", "cSelbst := \"&cSelbst\", &cSelbst"}) {
    Job job{text, {}};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 1024 * 1024);
    pthread_t t;
    ASSERT_EQ(pthread_create(
                  &t, &attr,
                  [](void* p) -> void* {
                    auto* j = static_cast<Job*>(p);
                    PrivateFrame frame;
                    frame.declare("bSelbst");
                    frame.declare("cSelbst");
                    try {
                      evaluate(j->text);
                    } catch (const Error& e) {
                      j->said = e.description();
                    }
                    return nullptr;
                  },
                  &job),
              0);
    pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(job.said, kNestedTooDeeply) << text;
  }
}

// ---- references for the data links

TEST_F(Lang, ReferencesToFieldsMembersElementsAndVariables) {
  PrivateFrame f;
  f.declare("nZahl", 1);
  RefPtr var = makeRef("nZahl");
  var->set(Value(2));
  EXPECT_EQ(getVariable("nZahl").num(), 2);

  RefPtr fld = makeRef("1->name");
  EXPECT_EQ(fld->get().text(), Text("Ehemann"));
  fld->set(Value("Witwe"));
  EXPECT_EQ(fields.areas[1].fields["name"].text(), Text("Witwe"));

  RefPtr sel = fieldRef(0, "kennz");  // follows the selection
  EXPECT_EQ(sel->get().text(), Text("A"));

  auto k = std::make_shared<Konto>();
  k->saldo = Value(5);
  RefPtr mem = memberRef(k, "SALDO");
  mem->set(Value(6));
  EXPECT_EQ(k->saldo.num(), 6);

  Value arr = Value::array({Value(1), Value(2)});
  RefPtr el = elementRef(arr.arrayPtr(), 2);
  el->set(Value(9));
  EXPECT_EQ(arr.arr()[1].num(), 9);
  arr.arr().clear();
  EXPECT_THROW(el->get(), Error);  // the array shrank: an error, not a stray read

  EXPECT_THROW(makeRef("1 + 2"), Error);
}

TEST_F(Lang, ReferenceToAPrivateOutlivesItsFrame) {
  RefPtr r;
  {
    PrivateFrame f;
    f.declare("cKurz", "a");
    r = variableRef("cKurz");
  }
  EXPECT_EQ(r->get().text(), Text("a"));
  r->set(Value("b"));  // harmless: writes the released variable's own storage
  EXPECT_FALSE(variableExists("cKurz"));
}

// ---- compile cache and errors

TEST_F(Lang, CompiledOnceAndCachedBoundedly) {
  CodePtr a = compile("1 + 41");
  EXPECT_EQ(compile("1 + 41"), a);
  EXPECT_NE(compile("1 +41"), a);  // by the exact text
  EXPECT_EQ(run(a).num(), 42);
  setCompileCacheLimit(3);
  for (int i = 0; i < 10; ++i) compile(Text::fromUtf8(std::to_string(i)));
  EXPECT_EQ(compileCacheSize(), 3u);
  EXPECT_EQ(run(a).num(), 42);  // code stays valid after it left the cache
  setCompileCacheLimit(20000);
}

TEST_F(Lang, CompileErrorCarriesTextAndColumn) {
  try {
    compile("Upper(name");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::Syntax);
    EXPECT_EQ(e.column, 11);
    EXPECT_EQ(e.operation(), "Upper(name");
  }
}

TEST_F(Lang, DeepNestingIsACompileErrorNotACrash) {
  EXPECT_EQ(evaluate(Text::fromUtf8(std::string(50, '(') + "1" + std::string(50, ')'))).num(), 1);
  // nesting, and chains whose tree is as deep as they are long
  const std::pair<std::string, std::string> deep[] = {
      {"", "("}, {"", "{"}, {"", "-"}, {"", "!"}, {"", "{|| "}, {"", "f("}, {"", "1 + "},
      {"", "a := "}, {"", ".T. .AND. "}, {"x", "[1]"}, {"o", ":m"}, {"o", ":m()"}};
  for (const auto& [start, part] : deep) {
    std::string text = start;
    for (int i = 0; i < 100000; ++i) text += part;
    try {
      compile(Text::fromUtf8(text));
      FAIL() << part;
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::Syntax) << part;
      EXPECT_NE(e.description().find("deeply"), std::string::npos) << part << ": " << e.description();
    }
  }
}

TEST_F(Lang, UnknownFunctionCompilesAndFailsOnlyWhenCalled) {
  // Alt+X may name a function the system lacks: compiling is fine, the call reports it.
  CodePtr c = compile("Rech9Eingabe(1)");
  try {
    run(c);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::NoFunction);
    EXPECT_EQ(e.operation(), "Rech9Eingabe");
  }
  registerFunction("Rech9Eingabe", [](Args& a) { return a[0]; });
  EXPECT_EQ(run(c).num(), 1);  // the same compiled text finds it once registered
}

TEST_F(Lang, HandlerChoosingDefaultContinuesWithNil) {
  std::vector<std::string> seen;
  setErrorHandler([&](const Error& e) {
    seen.push_back(e.operation());
    return ErrorAction::Default;
  });
  EXPECT_TRUE(evaluate("Gibtsnicht() == NIL").logical());
  EXPECT_EQ(seen, std::vector<std::string>{"Gibtsnicht"});
}

TEST_F(Lang, HandlerChoosingThrowIsAskedOnceForNestedFailures) {
  int asked = 0;
  setErrorHandler([&](const Error&) {
    ++asked;
    return ErrorAction::Throw;
  });
  EXPECT_THROW(evaluate("Eval({|| Upper(Gibtsnicht())})"), Error);
  EXPECT_EQ(asked, 1);
  EXPECT_THROW(guarded([] { return evaluate("Gibtsnicht()"); }), Error);
  EXPECT_EQ(asked, 2);
}

TEST_F(Lang, ErrorsToCallerBypassesTheHandlerOnlyInItsScope) {
  int asked = 0;
  setErrorHandler([&](const Error&) {
    ++asked;
    return ErrorAction::Default;
  });
  std::optional<Error> caught;
  {
    ErrorsToCaller scope;
    try {
      evaluate("Upper(Gibtsnicht())");
    } catch (const Error& e) {
      caught = e;
    }
  }
  ASSERT_TRUE(caught);
  EXPECT_EQ(caught->code(), ErrorCode::NoFunction);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(guarded([&]() -> Value { throw *caught; }).isNil());  // reported later after all
  EXPECT_EQ(asked, 1);
}

TEST_F(Lang, GuardedKeepsErrorsInCallbacks) {
  int asked = 0;
  setErrorHandler([&](const Error&) {
    ++asked;
    return ErrorAction::Default;
  });
  EXPECT_TRUE(guarded([] { return evaluate("Gibtsnicht()"); }).isNil());
  EXPECT_TRUE(guarded([]() -> Value { throw std::runtime_error("aus C++"); }).isNil());
  EXPECT_TRUE(guarded([] { return evaluate("1 +"); }).isNil());  // a compile error too
  EXPECT_EQ(asked, 3);
}

TEST_F(Lang, ExpandMacro) {
  PrivateFrame f;
  f.declare("cVariable", "kennz");
  EXPECT_EQ(expandMacro("&cVariable").text(), Text("kennz"));
  EXPECT_EQ(expandMacro("kennz").text(), Text("kennz"));
  EXPECT_EQ(evaluate("&cVariable").text(), Text("A"));
}

TEST_F(Lang, ClassObjectByName) {
  ObjectPtr cls = classObject("testkonto");
  ASSERT_TRUE(cls);
  EXPECT_EQ(cls->className(), "TestKonto");
  EXPECT_TRUE(functionExists("TESTKONTO"));
  EXPECT_FALSE(classObject("Gibtsnicht"));
}

TEST_F(Lang, ClassMethodsAreAnsweredByTheClassObject) {
  EXPECT_EQ(evaluate("TestKonto():zins()").num(), 3);
  // The method gets the class object: the call chains like the runtime's class methods.
  EXPECT_EQ(evaluate("TestKonto():setZins(5):zins()").num(), 5);
  EXPECT_EQ(evaluate("TestKonto():new(10):saldo").num(), 10);
  // Instances do not answer class methods, and unknown class methods stay errors.
  EXPECT_THROW(evaluate("TestKonto():new(1):zins()"), Error);
  EXPECT_THROW(evaluate("TestKonto():gibtsnicht()"), Error);
  gZins = Value(3);
}

TEST_F(Lang, NoFieldsWithoutTheDatabaseLayer) {
  setFieldAccess(nullptr);
  PrivateFrame f;
  f.declare("kennz", "var");
  EXPECT_EQ(evaluate("kennz").text(), Text("var"));
  try {
    evaluate("1->kennz");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::Workarea);
  }
}

}  // namespace

// What a text reads, found without running it: bare names, memory variables and fields through
// a written alias; what it assigns and a block's parameters are not read.
TEST(Inspect, NamesMemoryVariablesAndAliasedFieldsReadWithoutARun) {
  struct Case {
    const char* text;
    std::vector<std::string> names, memvars, assigned;
    std::vector<AliasUse> aliases;
  } cases[] = {
      {"a + M->b", {"a"}, {"b"}, {}, {}},
      {"M->b := a", {"a"}, {}, {"b"}, {}},
      {"x := 1, x + y", {"x", "y"}, {}, {"x"}, {}},
      {"{|p| p + q}", {"q"}, {}, {}, {}},
      {"best->name + AllTrim(12->verskz)", {}, {}, {}, {{"best", "name"}, {"12", "verskz"}}},
      {"12->(FieldGet(FieldPos(p)))", {"p"}, {}, {}, {{"12", ""}}},
      {"FIELD->name + (cA)->name + best->&cF + _FIELD->vorname", {"cA", "cF"}, {}, {}, {{"", "name"}, {"", "vorname"}}},
      {"FIELD->&cF", {"cF"}, {}, {}, {}},
      {"best->&(\"na\" + \"me\") + FIELD->&('ort')", {}, {}, {}, {{"best", "name"}, {"", "ort"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CodePtr code = compile(Text(c.text));
    EXPECT_EQ(readNames(code), c.names);
    EXPECT_EQ(memvarNames(code), c.memvars);
    EXPECT_EQ(assignedNames(code), c.assigned);
    EXPECT_EQ(aliasUses(code), c.aliases);
  }
}

// A message to a value written out fails whenever it runs; one to what a name or call gives is known
// only then.
TEST(Inspect, MessagesToValuesWrittenOut) {
  using Names = std::vector<std::string>;
  const struct {
    const char* text;
    Names names;
  } cases[] = {
      {"NIL:foo()", {"foo"}},
      {"Empty(\"abc\":laenge), 7:x := 1", {"laenge", "x"}},
      {"{|| .T.:foo}", {"foo"}},
      {"oN := NIL, oN:foo(), cFirma:len, Gib():foo(), {1}:x", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(messagesToNoObject(compile(Text(c.text))), c.names);
  }
}

// A macro stands for the text the row writes out (texts joined by "+", trimmed), and is unknown
// over a variable or a computed text; a call's arguments are known where they are written out.
TEST(Inspect, MacrosAndCallsAreKnownWhereTheTextWritesThemOut) {
  using Macros = std::vector<std::pair<bool, std::optional<std::string>>>;
  const struct {
    const char* text;
    Macros macros;
  } cases[] = {
      {"&(\" Nixfunk() \")", {{false, "Nixfunk()"}}},
      {"Empty(&(\"Nix\" + 'funk()'))", {{false, "Nixfunk()"}}},
      {"&cX + &(cX + \"()\") + &(Upper(\"x\"))", {{false, std::nullopt}, {false, std::nullopt}, {false, std::nullopt}}},
      {"&(\"Nixfunk\")(1) + &cF(2)", {{true, "Nixfunk"}, {true, std::nullopt}}},
      {"{|| &(\"1/0\")}", {{false, "1/0"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Macros got;
    for (const MacroUse& m : macroUses(compile(Text(c.text)))) got.emplace_back(m.call, m.text);
    EXPECT_EQ(got, c.macros);
  }
  // A macro assigned to names the variable it makes.
  const CodePtr made = compile(Text("&(\"cNeu\") := 1"));
  ASSERT_EQ(macroUses(made).size(), 1u);
  EXPECT_TRUE(macroUses(made)[0].assigned);
  EXPECT_EQ(assignedNames(made), std::vector<std::string>{"cNeu"});

  const auto found = calls(compile(Text("MemoWrit(\"a\" + \".sh\", x), &(\"DbCreate\")(cF, {}), Set(24, 'p.txt')")));
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].name, "MemoWrit");
  EXPECT_EQ(found[0].args[0].text(), Text("a.sh"));
  EXPECT_TRUE(found[0].args[1].isNil());
  EXPECT_EQ(found[1].name, "DbCreate");
  EXPECT_TRUE(found[1].args[0].isNil());
  EXPECT_EQ(found[2].args[0].num(), 24);
  EXPECT_EQ(found[2].args[1].text(), Text("p.txt"));
}

// A row's step takes the faults of its own text and of the blocks the functions it calls run; a
// file that fails under it, and what a function it calls handles itself (a question to retry, a
// window it opens), still go to the handler.
TEST_F(Lang, OwnErrorsGoToTheCallerThoseOfFilesAndCalledFunctionsToTheHandler) {
  int asked = 0;
  setErrorHandler([&](const Error&) {
    ++asked;
    return ErrorAction::Default;
  });
  registerFunction("SvFragtSelbst", [](Args&) {
    Error e(ErrorCode::Generic, "inside");
    return Value(handleError(e));
  });
  const OwnErrorsToCaller own;
  EXPECT_THROW(evaluate("1/0"), Error);
  EXPECT_THROW(evaluate("Gibtsnicht()"), Error);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(evaluate("SvFragtSelbst()").logical());
  EXPECT_EQ(asked, 1);
  registerFunction("SvVoll", [](Args&) -> Value { throw Error(ErrorCode::Write, "disk full"); });
  EXPECT_TRUE(evaluate("SvVoll()").isNil());
  EXPECT_EQ(asked, 2);
  // A path the text made above the installation is its own fault: no file stands behind it.
  registerFunction("SvOeffnet", [](Args& a) -> Value {
    rt::sys::resolvePath(a[0].text(), rt::sys::Base::Start, "DbUseArea");
    return {};
  });
  EXPECT_THROW(evaluate("SvOeffnet(\"..\" + \"/x.dbf\")"), Error);
  EXPECT_EQ(asked, 2);
  registerFunction("SvRuftBlock", [](Args& a) { return evalBlock(a[0]); });
  EXPECT_THROW(evaluate("SvRuftBlock({|| 1/0})"), Error);
  EXPECT_THROW(evaluate("AEval({1}, {|n| SvRuftBlock({|| n/0})})"), Error);
  EXPECT_EQ(asked, 2);
  // The loop of a window a function opens dispatches its events as the window's own.
  registerFunction("SvFenster", [](Args& a) {
    const ErrorsToHandler window;
    return evalBlock(a[0]);
  });
  EXPECT_TRUE(evaluate("SvFenster({|| 1/0})").isNil());
  EXPECT_EQ(asked, 3);
}

// What a statement makes while the wrap lives is what the wrap answers; made later, as it is.
TEST_F(Lang, BlocksMadeWhileWrappedAreWhatTheWrapAnswers) {
  int made = 0;
  Value kept;
  {
    const WrapMadeBlocks wrap([&made](BlockPtr b) -> BlockPtr {
      ++made;
      return std::make_shared<NativeBlock>([b](Args& a) { return Value(b->call(a).num() + 100); });
    });
    kept = evaluate("{|x| x * 2}");
  }
  EXPECT_EQ(made, 1);
  EXPECT_EQ(evalBlock(kept, Args{Value(1)}).num(), 102);
  EXPECT_EQ(evalBlock(evaluate("{|x| x * 2}"), Args{Value(1)}).num(), 2);
}
