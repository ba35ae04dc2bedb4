// What the candidate pane is handed is what the selection keys pick, on the
// shipped dictionaries: keys typed through the key path, the text the host
// receives (SetChoicePane) read back into its items by its labels, then
// Space and each digit on the page, each after the same keys typed afresh:
// the pick is the item the label stood at, committed, or the first word of
// a phrase being built when the item used fewer keys than were typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/GbkBytes.h"
#include "engine/PaneGlobals.h"
#include "framework/KeySyms.h"
#include "tests/engine/KeyFeed.h"
#include "tests/engine/LookupFixture.h"
#include "tests/support/TestPaths.h"

namespace {

using lookuptest::ToGbk;
using lookuptest::ToUtf8;

// A typed string and, when it is plain, the first item it must show.
struct Typed {
  const char* keys;
  const char* first;  // UTF-8; nullptr: not pinned
};

// The text of the last candidate pane the host received (GBK).
std::string HandedText(const RecordingHost& host) {
  const std::vector<std::string> panes = host.Calls("choicepane ");
  if (panes.empty()) return "";
  const std::string& line = panes.back();
  const size_t end = line.rfind(" hl=");
  return line.substr(11, end == std::string::npos ? std::string::npos : end - 11);
}

// The items of a one-line pane text and the key of each: "< >" before an
// item stands for Space, " k " or " Fk " (a digit, or F and a digit,
// between blanks) for the digit k. Blanks, digits and F never occur inside
// a GBK double-byte character at its lead byte, and the walk goes by
// characters, so the labels are found by their bytes.
std::vector<std::string> ItemsOf(const std::string& text, std::vector<char>* keys) {
  std::vector<std::string> items;
  std::string cur;
  bool open = false;
  const int len = static_cast<int>(text.size());
  for (int i = 0; i < len;) {
    const char* p = text.c_str() + i;
    char key = 0;
    int labelLen = 0;
    if (text.compare(static_cast<size_t>(i), 3, "< >") == 0) {
      key = ' ', labelLen = 3;
    } else if (i + 2 < len && p[0] == ' ' && p[1] >= '0' && p[1] <= '9' && p[2] == ' ') {
      key = p[1], labelLen = 3;
    } else if (i + 3 < len && p[0] == ' ' && p[1] == 'F' && p[2] >= '1' && p[2] <= '9' &&
               p[3] == ' ') {
      key = p[2], labelLen = 4;
    }
    if (labelLen) {
      if (open) items.push_back(cur);
      cur.clear();
      keys->push_back(key);
      open = true;
      i += labelLen;
      continue;
    }
    const int n = gbk::CharBytes(text.c_str(), len, i);
    cur.append(p, static_cast<size_t>(n));
    i += n;
  }
  if (open) items.push_back(cur);
  return items;
}

// Tolerance of the edit-distance search: 2 None, 1 Less, 0 More.
constexpr int kTolerances[] = {2, 1, 0};

class ShownChoices : public lookuptest::Engine {
 protected:
  void StartOn(typInputSettings s) {
    s.ShowTip = 1;
    Start(kvrtest::DistDir(), s);
    m_host.focus = 5;  // a client window: commits go to it
  }
  void Fresh() {
    dictionary.ResetChnInput(1, 0, 1);
    dictionary.m_nCurPage = 0;
    dictionary.m_bAlt = dictionary.m_bCtrl = dictionary.m_bShift = 0;
    m_host.calls.clear();
  }
  // What the text of keys shows, typed afresh.
  std::vector<std::string> Shown(const char* keys, std::vector<char>* labels) {
    Fresh();
    keyfeed::Type(keys);
    const std::string text = HandedText(m_host);
    std::vector<std::string> items = ItemsOf(text, labels);
    // The columns handed beside the text (the other layouts draw them)
    // hold the same items.
    EXPECT_EQ(arrStrInputPane2[1].GetSize(), static_cast<int>(items.size()))
        << ToUtf8(text.c_str());
    for (int i = 0; i < arrStrInputPane2[1].GetSize() && i < static_cast<int>(items.size()); ++i)
      EXPECT_EQ(std::string(arrStrInputPane2[1][i]), items[static_cast<size_t>(i)]) << i;
    return items;
  }
  // The text key picked after keys: its commit, or the first word of the
  // phrase it began.
  std::string Picked(const char* keys, unsigned long key) {
    Fresh();
    keyfeed::Type(keys);
    m_host.calls.clear();
    keyfeed::Press(key);
    const std::vector<std::string> commits = m_host.Calls("commit ");
    if (!commits.empty()) {
      const std::string& c = commits.front();
      return c.substr(c.find(' ', 7) + 1);
    }
    CString matched;
    if (dictionary.m_nZuCiMode && dictionary.GetZuCiMatchedZis(matched)) return matched.GetString();
    std::string all;
    for (const std::string& c : m_host.calls) all += c + " | ";
    return "nothing picked; calls: " + all;
  }
  void CheckTable(const std::vector<Typed>& table) {
    for (int tolerance : kTolerances) {
      cfgInputManager.generalFuzzyMatchDegree = tolerance;
      for (const Typed& t : table) {
        SCOPED_TRACE(std::string(t.keys) + " tolerance " + std::to_string(tolerance));
        std::vector<char> labels;
        const std::vector<std::string> items = Shown(t.keys, &labels);
        ASSERT_GE(items.size(), 2u) << "[" << ToUtf8(HandedText(m_host).c_str()) << "]";
        if (t.first) {
          EXPECT_EQ(ToUtf8(items[0].c_str()), t.first);
        }
        for (size_t k = 0; k < items.size(); ++k) {
          const unsigned long key =
              labels[k] == ' ' ? keysym::kSpace : static_cast<unsigned long>(labels[k]);
          EXPECT_EQ(ToUtf8(Picked(t.keys, key).c_str()), ToUtf8(items[k].c_str()))
              << "key " << (labels[k] == ' ' ? std::string("Space") : std::string(1, labels[k]));
        }
      }
    }
  }
};

}  // namespace

TEST_F(ShownChoices, FullPinyin) {
  StartOn(lookuptest::PinYinSettings());
  CheckTable({{"shijie", "世界"},
              {"zhongguo", "中国"},
              {"meiguo", "美国"},
              {"ta", "他"},
              {"ni", "你"},
              {"si", nullptr},
              {"huanying", "欢迎"},
              {"wenti", "问题"},
              {"yimaping", nullptr},
              // The page key turns to the second page.
              {"shi.", nullptr}});
}

// A screen too narrow for a page of ten: each page the page keys turn to
// holds the candidates whose line fits the pane (as many on every page),
// and each label on it picks the candidate drawn at it. A screen wide
// enough keeps pages of ten.
TEST_F(ShownChoices, PagesFitANarrowScreen) {
  StartOn(lookuptest::PinYinSettings());
  const char* const long_ = "zhonghuarenmingongheguo";
  // Whether the first page of the long keys holds ten (-1: not pinned).
  struct Screen {
    int width;
    int fullPage;
  } const screens[] = {{640, 0}, {800, -1}, {1024, -1}, {1280, 1}};
  for (const Screen& screen : screens) {
    // The pane is its text and 16 pixels wide.
    m_host.choiceRoom = screen.width - 16;
    SCOPED_TRACE("screen " + std::to_string(screen.width));
    size_t perPage = 0;
    for (const std::string& keys : {std::string(long_), std::string(long_) + ".",
                                    std::string(long_) + "..", std::string("shi.")}) {
      SCOPED_TRACE(keys);
      std::vector<char> labels;
      const std::vector<std::string> items = Shown(keys.c_str(), &labels);
      const std::string text = HandedText(m_host);
      ASSERT_GE(items.size(), 2u) << ToUtf8(text.c_str());
      EXPECT_LE(m_host.ChoiceTextWidth(text.c_str()), m_host.choiceRoom) << ToUtf8(text.c_str());
      if (keys == long_) {
        perPage = items.size();
        if (screen.fullPage >= 0) {
          EXPECT_EQ(perPage == 10, screen.fullPage == 1) << ToUtf8(text.c_str());
        }
      } else if (keys.compare(0, 3, "zho") == 0) {
        EXPECT_EQ(items.size(), perPage) << ToUtf8(text.c_str());
      }
      for (size_t k = 0; k < items.size(); ++k) {
        const unsigned long key =
            labels[k] == ' ' ? keysym::kSpace : static_cast<unsigned long>(labels[k]);
        EXPECT_EQ(ToUtf8(Picked(keys.c_str(), key).c_str()), ToUtf8(items[k].c_str()))
            << "key " << labels[k];
      }
      // The digit after the last label picks the last candidate drawn.
      if (items.size() < 10 && labels.back() != ' ') {
        const char after = labels.back() == '9' ? '0' : static_cast<char>(labels.back() + 1);
        EXPECT_EQ(ToUtf8(Picked(keys.c_str(), static_cast<unsigned long>(after)).c_str()),
                  ToUtf8(items.back().c_str()))
            << "key " << after;
      }
    }
  }
}

TEST_F(ShownChoices, ShuangPin) {
  typInputSettings s = lookuptest::PinYinSettings();
  s.ShuangPin = 1;
  s.ShuangPinScheme = 0;
  StartOn(s);
  // zhong guo and shi jie in the MS scheme.
  CheckTable({{"vsgo", "中国"}, {"uijx", "世界"}});
}

TEST_F(ShownChoices, ShapeCode) {
  StartOn(lookuptest::XingMaSettings());
  // Two characters share the Wubi 86 code ggg; a code of one candidate
  // commits it at once and shows no list.
  CheckTable({{"ggg", "王"}});
}

TEST_F(ShownChoices, PhraseLearnedByBuildingIt) {
  StartOn(lookuptest::PinYinSettings());
  // No phrase holds all the keys: Space takes the first word of each part
  // in turn until the phrase is whole; it is committed and learned.
  Fresh();
  keyfeed::Type("womenshizhongguoren");
  std::vector<std::string> commits;
  for (int i = 0; i < 8 && commits.empty(); ++i) {
    keyfeed::Press(keysym::kSpace);
    commits = m_host.Calls("commit ");
  }
  ASSERT_EQ(commits.size(), 1u);
  const std::string learned = ToGbk("我们是中国人").GetString();
  ASSERT_EQ(commits[0].substr(commits[0].find(' ', 7) + 1), learned);
  // Typed again, the learned phrase is on the page, and every label, the
  // phrase's too, picks the item it stands at.
  std::vector<char> labels;
  const std::vector<std::string> items = Shown("womenshizhongguoren", &labels);
  EXPECT_NE(std::find(items.begin(), items.end(), learned), items.end())
      << "[" << ToUtf8(HandedText(m_host).c_str()) << "]";
  CheckTable({{"womenshizhongguoren", nullptr}});
}
