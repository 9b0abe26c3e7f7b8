// Path resolution: one walk over a path of n parts, each found without regard to case. The time
// should grow linearly with n (BigO below), whatever the depth.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "rt/sys/paths.h"

namespace {

namespace fs = std::filesystem;

// A start directory holding a chain "d/d/d/..." deep enough for every case.
const fs::path& chainRoot() {
  static const fs::path root = [] {
    std::string tmpl = (fs::temp_directory_path() / "sorvanta-paths-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    fs::path p = tmpl;
    for (int i = 0; i < 1024; ++i) fs::create_directory(p /= "d");
    rt::sys::setStartDirectory(tmpl);
    return fs::path(tmpl);
  }();
  return root;
}

void walk(benchmark::State& state, const char* part) {
  chainRoot();
  std::string path;
  for (long i = 0; i < state.range(0); ++i) path += part;
  path += "x.dbf";
  const rt::Text name = rt::Text::fromBytes(path);
  for (auto _ : state) benchmark::DoNotOptimize(rt::sys::resolvePath(name));
  state.SetComplexityN(state.range(0));
}

// Every part as on disk: one look-up each.
void BM_ExactParts(benchmark::State& state) { walk(state, "d\\"); }
// Every part in another case: each directory is listed.
void BM_PartsInAnotherCase(benchmark::State& state) { walk(state, "D\\"); }
// Parts that do not exist: kept as written after the first.
void BM_MissingParts(benchmark::State& state) { walk(state, "m\\"); }

BENCHMARK(BM_ExactParts)->RangeMultiplier(2)->Range(64, 1024)->Complexity(benchmark::oN);
BENCHMARK(BM_PartsInAnotherCase)->RangeMultiplier(2)->Range(64, 1024)->Complexity(benchmark::oN);
BENCHMARK(BM_MissingParts)->RangeMultiplier(2)->Range(64, 1024)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
