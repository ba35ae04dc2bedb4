// The text files kvr shows but never writes, checked at the start: the
// shipped ones pass in silence; each one missing, empty, cut, overwritten
// or replaced by a pipe or a folder is named in one line that says what is lost, and a damaged
// UI-text or tips file is not used.
#include "frontend/ShippedTexts.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>

#include "tests/support/FileText.h"
#include "tests/support/TestPaths.h"

namespace {

TEST(ShippedTexts, EachMissingOrDamagedFileIsNamedInOneLine) {
  const char* const files[] = {"morvelui.ini", "tips.txt", "readme2.igb"};
  const struct {
    const char* file;
    const char* lost;
  } losses[] = {{"morvelui.ini", "the Chinese texts of menus, dialogs and messages are off"},
                {"tips.txt", "the tips dialog shows no tips"},
                {"readme2.igb", "the Help menu's guide to it cannot be read"}};
  enum Damage { kSound, kMissing, kEmpty, kCut, kRandom, kPipe, kFolder };
  const struct {
    Damage damage;
    const char* says;
  } damages[] = {{kSound, nullptr},
                 {kMissing, " is missing; "},
                 {kEmpty, " is damaged (it is empty); "},
                 {kCut, " is damaged ("},
                 {kRandom, " is damaged (a control byte "},
                 // Refused unopened: a pipe would hold the start for good.
                 {kPipe, " is damaged (it is a pipe); "},
                 {kFolder, " is damaged (it is a folder); "}};
  for (const auto& l : losses) {
    for (const auto& d : damages) {
      SCOPED_TRACE(std::string(l.file) + " " + std::to_string(d.damage));
      kvrtest::ScratchDir dir;
      for (const char* f : files)
        kvrtest::WriteFileText(dir.File(f), kvrtest::ReadFileText(kvrtest::DistDir() + "/" + f));
      const std::string path = dir.File(l.file);
      const std::string good = kvrtest::ReadFileText(path);
      ASSERT_GT(good.size(), 100u);
      std::string bad;
      switch (d.damage) {
        case kSound: bad = good; break;
        case kMissing:
        case kEmpty:
        case kPipe:
        case kFolder: break;
        case kCut: {
          // Cut inside a line (of the UI texts: inside a section name).
          const size_t at =
              std::string(l.file) == "morvelui.ini" ? good.rfind('[') + 2 : good.size() / 2 + 1;
          bad = good.substr(0, good[at - 1] == '\n' ? at + 1 : at);
          break;
        }
        case kRandom: {
          std::mt19937 rng(static_cast<unsigned>(good.size()));
          bad.resize(good.size());
          for (char& c : bad) c = static_cast<char>(rng());
          break;
        }
      }
      if (d.damage == kMissing || d.damage == kPipe || d.damage == kFolder) {
        ASSERT_EQ(unlink(path.c_str()), 0);
        if (d.damage == kPipe) {
          ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        } else if (d.damage == kFolder) {
          ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        }
      } else {
        kvrtest::WriteFileText(path, bad);
      }
      testing::internal::CaptureStderr();
      const ShippedTexts ok = CheckShippedTexts(dir.Path() + "/");
      const std::string said = testing::internal::GetCapturedStderr();
      const bool sound = d.damage == kSound;
      EXPECT_EQ(ok.uiTexts, sound || std::string(l.file) != "morvelui.ini");
      EXPECT_EQ(ok.tips, sound || std::string(l.file) != "tips.txt");
      EXPECT_EQ(gbTipsUsable, ok.tips);
      if (sound) {
        EXPECT_EQ(said, "");
        continue;
      }
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
      EXPECT_EQ(said.rfind("kvr: " + path + d.says, 0), 0u) << said;
      EXPECT_NE(said.find(l.lost), std::string::npos) << said;
    }
  }
  gbTipsUsable = true;
}

}  // namespace
