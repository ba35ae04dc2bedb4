// An Escape typed right after a word. With coding tips on (the default),
// kvr shows a tip under the bar as the word is sent (after a pick past the
// first: "☆如选错请敲<右Alt>+I 改变所选项.") until its idle work clears the
// input 1 to 2 seconds later, and an Escape meanwhile closes that tip and
// is kept from the program, as Escape closes a shown status window. With
// "Show coding tips" off in the Input Options ([Config] ShowTip=0 in
// kvr.ini) no tip shows, and the same Escape reaches the program: the way
// to have it there at once. Each word is typed by our client, which types
// the Escape as soon as the word has arrived.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <iterator>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/XimTestClient.h"

namespace {

using kvrtest::ReportLine;

struct Case {
  const char* word;  // typed in Chinese input; its last key sends it
  size_t bytes;      // what it sends, in UTF-8
};

TEST(KvrEscapeAfterAWord, ReachesTheProgramAtOnceWithCodingTipsOff) {
  const Case cases[] = {{"zhong2", 3}, {"zhong<space>", 3}, {"shiji2", 6}};
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Prepare());
  kvrtest::WriteFileText(kvr.File("kvr.ini"), "[Config]\nShowTip=0\n");
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("EscapeAfterAWord"))) << kvr.Log();
  // One client types every word in Chinese input, each followed by Escape
  // and a Tab (Chinese input with nothing typed hands it back after all
  // kvr makes of the keys before it), and reports what each gave.
  kvrtest::ChildProcess child;
  ASSERT_TRUE(child.Start([&](int fd) {
    alarm(60);
    kvrtest::XimTestClient client;
    if (!kvrtest::OpenWithUtf8Lookup(client, kvr.Name(), fd)) return 1;
    if (!client.XTestKey(XK_space, ControlMask)) return 2;
    for (const Case& c : cases) {
      client.Clear();
      for (const kvrtest::ScriptKey& k : kvrtest::KeysOf(c.word))
        if (!client.XTestKey(k.sym, k.state, 0, 0)) return 2;
      client.Serve(30000, [&] { return client.Received().size() >= c.bytes; });
      if (!client.XTestKey(XK_Escape, 0, 0, 0) || !client.XTestKey(XK_Tab, 0, 0, 0)) return 2;
      if (!client.ServeUntilBack('\t')) return 3;
      ReportLine(fd, "got " + kvrtest::Hex(client.Received()));
    }
    return 0;
  }));
  ASSERT_EQ(child.Wait(60000), 0) << child.Output() << kvr.Log();
  const std::vector<std::string> got = child.Lines("got ");
  ASSERT_EQ(got.size(), std::size(cases)) << child.Output();
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(cases[i].word);
    const std::string bytes = kvrtest::Unhex(got[i]);
    EXPECT_EQ(bytes.size(), cases[i].bytes + 1) << kvrtest::Escaped(bytes);
    EXPECT_EQ(bytes.back(), '\x1b') << kvrtest::Escaped(bytes);
  }
  kvr.Stop();
}

}  // namespace
