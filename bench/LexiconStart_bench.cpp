// Time for the engine to start on the shipped dictionaries (InitFirst and
// InitDictionary), with ciku.sums beside the lexicon and without it. With
// the sums, a file as kvr wrote it is checked for its form and against the
// store only; without them, each phrase index entry's key is also checked
// against the codes of its phrase's first character. Runs on a private copy
// of the distribution data (build/dist, or KVR_DIST). Run from
// build/bench/.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "bench/ShippedData.h"
#include "engine/CChnChars.h"
#include "engine/formats/LexiconSums.h"
#include "tests/engine/EngineStart.h"
#include "tests/support/FileText.h"

namespace {

void StartOnce(RecordingHost& host) {
  dictionary.CloseDictionary();
  gbInitDone = 0;
  SetEngineHost(&host);
  dictionary.InitFirst();
  dictionary.InitDictionary();
}

void BM_StartEngine(benchmark::State& state) {
  const bool withSums = state.range(0) != 0;
  const std::string dir = bench::ShippedDataCopy();
  const std::string sumsPath = dir + "/" + lexsums::kFileName;
  static const std::string sums = kvrtest::ReadFileText(sumsPath);
  if (withSums)
    kvrtest::WriteFileText(sumsPath, sums);
  else
    unlink(sumsPath.c_str());
  RecordingHost host;
  host.dataDir = dir + "/";
  enginetest::StartEngine(host, enginetest::PinYinSettings());
  for (auto _ : state) StartOnce(host);
  state.counters["diagnostics"] = static_cast<double>(host.Calls("diag ").size());
  dictionary.CloseDictionary();
  SetEngineHost(nullptr);
  kvrtest::WriteFileText(sumsPath, sums);
}
BENCHMARK(BM_StartEngine)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
