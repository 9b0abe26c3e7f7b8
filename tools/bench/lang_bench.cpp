// Program texts: an index key compiled once and evaluated per record, against a field source as
// the database layer offers it.
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "rt/lang/lang.h"

namespace {

using namespace rt;

// Fields found as a table finds them: a short list searched by name, without regard to case.
class Fields : public lang::FieldAccess {
 public:
  std::vector<std::pair<std::string, Value>> fields{
      {"AUFTRNR", Value::number(4711, 6, 0)}, {"KENNZ", "A"}, {"ZEILE", "01"}, {"BETRAG", 1.5}};
  static bool same(std::string_view field, std::string_view name) {
    if (field.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      char c = name[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != field[i]) return false;
    }
    return true;
  }
  Value* find(std::string_view name) {
    for (auto& [n, v] : fields)
      if (same(n, name)) return &v;
    return nullptr;
  }
  int selectedArea() override { return 1; }
  void selectArea(int) override {}
  int areaOf(const Value&) override { return 1; }
  bool hasField(int, std::string_view name) override { return find(name) != nullptr; }
  bool getField(int, std::string_view name, Value& out) override {
    Value* v = find(name);
    if (!v) return false;
    out = *v;
    return true;
  }
  void putField(int, std::string_view name, const Value& v) override { *find(name) = v; }
  char fieldType(int, std::string_view) override { return 'C'; }
};

void BM_KeyEvaluateCompiled(benchmark::State& state) {
  Fields f;
  lang::setFieldAccess(&f);
  lang::CodePtr key = lang::compile("str(auftrnr,6,0) + kennz + zeile");
  double n = 1;
  for (auto _ : state) {
    *f.find("auftrnr") = Value::number(n++, 6, 0);  // a new record each time
    benchmark::DoNotOptimize(lang::run(key, 1));
  }
  lang::setFieldAccess(nullptr);
}
BENCHMARK(BM_KeyEvaluateCompiled);

// The same through the text each time: the cache lookup on top of the run.
void BM_KeyEvaluateByText(benchmark::State& state) {
  Fields f;
  lang::setFieldAccess(&f);
  Text key("str(auftrnr,6,0) + kennz + zeile");
  for (auto _ : state) benchmark::DoNotOptimize(lang::evaluate(key, 1));
  lang::setFieldAccess(nullptr);
}
BENCHMARK(BM_KeyEvaluateByText);

void BM_KeyCompile(benchmark::State& state) {
  lang::setCompileCacheLimit(1);
  int i = 0;
  for (auto _ : state) {
    // a different text each round, so that the cache does not answer
    Text t = Text::fromUtf8("str(auftrnr,6,0) + kennz + zeile + \"" + std::to_string(i++ & 1) + "\"");
    benchmark::DoNotOptimize(lang::compile(t));
  }
  lang::setCompileCacheLimit(20000);
}
BENCHMARK(BM_KeyCompile);

void BM_BlockCall(benchmark::State& state) {
  lang::PrivateFrame frame;
  frame.declare("cTx", "alt");
  BlockPtr link = lang::compileBlock("{|x| IIf(PCount() == 0, cTx, cTx := x)}");
  for (auto _ : state) benchmark::DoNotOptimize((*link)());
}
BENCHMARK(BM_BlockCall);

// A text at the size limit kept in variables and joined: what one such step costs in time and
// memory (texts are passed and kept without copying their bytes).
void BM_TextAtTheSizeLimitKeptAndJoined(benchmark::State& state) {
  lang::CodePtr code = lang::compile("x := Space(67108863), y := x + \"a\", z := y, Len(z)");
  for (auto _ : state) benchmark::DoNotOptimize(lang::run(code, 0));
  lang::resetVariables();
}
BENCHMARK(BM_TextAtTheSizeLimitKeptAndJoined)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
