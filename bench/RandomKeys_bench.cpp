// The random-key test's long run (tests/engine/RandomKeys.h): types seeded
// random key sequences into the engine in every input method and checks,
// after every key, that the candidate pane says what Space does and that
// Space moves the input on; after each sequence a few Spaces must end the
// input and the method's keys for 我们 with Space must commit 我们. Not a
// timing: it prints every broken rule with its seed and keys, and exits 1
// when there was one.
//
//   build/bench/RandomKeys_bench [seed [sequences [keys]]] [--shipped] [--trace]
//                                [--method NAME] [--keys "KEYS"]
//
// Defaults: seed 1, 2000 sequences a method, 40 keys a sequence, on the
// random-key test's fixture; --shipped types on a copy of the shipped
// dictionaries (KVR_DIST names another distribution directory), where the
// pinyin keys are real words; --trace prints every key with the panes after
// it (to replay one broken seed: its number and a count of 1; the learned
// lexicon makes a seed depend on the ones before it on the shipped data);
// --method types only in the methods whose name starts with NAME; --keys
// types one reported key sequence (as the report names its keys) instead.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/ShippedData.h"
#include "tests/engine/RandomKeys.h"
#include "tests/support/TestPaths.h"

int main(int argc, char** argv) {
  bool shipped = false;
  bool trace = false;
  const char* only = "";
  const char* replay = nullptr;
  long args[3] = {1, 2000, 40};
  int n = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--shipped") == 0)
      shipped = true;
    else if (std::strcmp(argv[i], "--trace") == 0)
      trace = true;
    else if (std::strcmp(argv[i], "--method") == 0 && i + 1 < argc)
      only = argv[++i];
    else if (std::strcmp(argv[i], "--keys") == 0 && i + 1 < argc)
      replay = argv[++i];
    else if (n < 3)
      args[n++] = std::strtol(argv[i], nullptr, 10);
  }
  const auto seed = static_cast<uint32_t>(args[0]);
  const long sequences = args[1];
  const int length = static_cast<int>(args[2]);
  kvrtest::ScratchDir fixture;
  std::string dir = bench::ShippedDataCopy();
  if (!shipped) {
    dir = fixture.Path();
    if (!enginetest::CopyRegularFiles(kvrtest::BinaryDir() + "/tests/engine/fixtures/keys_dict",
                                      dir)) {
      std::fprintf(stderr, "the keys_dict fixture is not built\n");
      return 2;
    }
  }
  int broken = 0;
  for (const randomkeys::Method& m : randomkeys::Methods()) {
    if (std::strncmp(m.name, only, std::strlen(only)) != 0) continue;
    RecordingHost host;
    host.dataDir = dir + "/";
    host.focus = 77;
    enginetest::StartEngine(host, m.settings);
    dictionary.m_fwdEvent.connect_id = 1;
    dictionary.m_fwdEvent.icid = 2;
    randomkeys::Driver driver(host, m);
    driver.Trace(trace);
    long methodBroken = 0;
    for (long s = 0; s < (replay ? 1 : sequences); ++s) {
      randomkeys::KeyGen gen(seed + static_cast<uint32_t>(s), m.settings.InputMthd == kPinYin);
      const std::string failure =
          driver.Run(replay ? randomkeys::Parse(replay) : gen.Sequence(length));
      if (failure.empty()) continue;
      ++methodBroken;
      std::printf("seed %u: %s\n", seed + static_cast<unsigned>(s), failure.c_str());
    }
    std::printf("%s: %ld sequences, %ld broken\n", m.name, replay ? 1 : sequences, methodBroken);
    broken += methodBroken > 0;
    dictionary.CloseDictionary();
    SetEngineHost(nullptr);
  }
  return broken ? 1 : 0;
}
