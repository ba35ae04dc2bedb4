// Random key sequences in every input method, checked after every key
// (tests/engine/RandomKeys.h): the user sees what Space does, Space always
// moves the input on, and after a few Spaces the keys of 我们 and Space
// commit 我们. Fixed seeds; tools/kvrrandomkeys runs longer ones.
#include <gtest/gtest.h>

#include "tests/engine/LookupFixture.h"
#include "tests/engine/RandomKeys.h"

namespace {

class RandomKeys : public lookuptest::Engine {};

TEST_F(RandomKeys, NoKeySequenceTrapsTheInput) {
  constexpr int kSequences = 60;
  constexpr int kLength = 24;
  for (const randomkeys::Method& m : randomkeys::Methods()) {
    SCOPED_TRACE(m.name);
    Start(lookuptest::FixtureDir("keys_dict"), m.settings);
    m_host.focus = 77;
    dictionary.m_fwdEvent.connect_id = 1;
    dictionary.m_fwdEvent.icid = 2;
    const bool pinyin = m.settings.InputMthd == kPinYin;
    randomkeys::Driver driver(m_host, m);
    int broken = 0;
    for (uint32_t seed = 1; seed <= kSequences && broken < 3; ++seed) {
      randomkeys::KeyGen gen(seed, pinyin);
      const std::string failure = driver.Run(gen.Sequence(kLength));
      if (!failure.empty()) {
        ADD_FAILURE() << "seed " << seed << ": " << failure;
        ++broken;
      }
    }
    dictionary.CloseDictionary();
  }
}

}  // namespace
