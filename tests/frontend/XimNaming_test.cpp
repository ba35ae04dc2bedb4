/*
 * Table-driven checks of two naming helpers. XimNameFromModifiers yields the text after the first
 * "@im=", or an empty name for null, a missing prefix, or a value holding "none". XimLocaleList
 * gives a fixed comma-separated list and appends the system locale only when a plain
 * case-sensitive search does not already find it.
 */
#include <gtest/gtest.h>

#include <string>

#include "frontend/XimNaming.h"

namespace {

TEST(XimNaming, NameFromModifiers) {
  struct Case {
    const char* value;
    const char* name;
  } const cases[] = {
      {"@im=Kivra", "Kivra"},
      {"@im=fcitx", "fcitx"},
      {"@im=Mine@other=1", "Mine@other=1"},  // everything after the first "@im="
      {nullptr, ""},
      {"@im=", ""},
      {"@im=none", ""},
      {"@im=Nonesuch", "Nonesuch"},  // the test is case-sensitive
      {"@im=xnonex", ""},            // "none" anywhere
      {"im=Kivra", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    // Wrapping the result in std::string makes EXPECT_EQ compare text rather than pointers; a null
    // input is labelled "(null)" in failure output.
    EXPECT_EQ(std::string(XimNameFromModifiers(c.value)), c.name) << (c.value ? c.value : "(null)");
  }
}

TEST(XimNaming, LocaleList) {
  // An empty system locale yields the base list alone, which every later case extends.
  const std::string base(XimLocaleList(""));
  EXPECT_EQ(base,
            "zh_CN.GB18030,zh_CN.GBK,zh_CN.GB2312,zh_CN,zh_CN.UTF8,zh_CN.eucCN,zh_CN.UTF-8,"
            "en_US.UTF8,en_US.UTF-8,zh_TW.Big5,zh_TW,zh_TW.eucTW,zh_TW.UTF8,zh_TW.UTF-8,"
            "zh_HK.big5hkscs,zh_HK.UTF-8,zh_HK");
  struct Case {
    const char* sys;
    // The expected suffix after base: empty when sys already appears in it, else a comma plus sys,
    // as with ja_JP.eucJP.
    const char* added;
  } const cases[] = {
      {"zh_CN.GB2312", ""},
      {"zh_CN", ""},
      {"ja_JP.eucJP", ",ja_JP.eucJP"},
      {"zh_CN.gbk", ",zh_CN.gbk"},  // the search is a plain, case-sensitive one
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(XimLocaleList(c.sys)), base + c.added) << c.sys;
  }
}

}  // namespace
