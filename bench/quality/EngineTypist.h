// EngineTypist.h: the engine without X for the quality benchmarks, on a
// private copy of a distribution directory, with the tests' recording host
// in place of the panes and the XIM server (tests/engine/KeyFeed.h feeds the
// keys as the main bar does). Each item types into an engine that has
// learned nothing: an item that left the lexicon changed (a phrase built
// from segments is learned) gets a fresh engine on a fresh copy before the
// next one, so that no item helps or hurts another.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/CChnChars.h"
#include "framework/SysUtil.h"
#include "tests/engine/EngineStart.h"
#include "tests/support/TestPaths.h"

namespace quality {

inline std::string ToGbk(const std::string& utf8) {
  std::string copy = utf8;
  return std::string(Utf8ToGBK(copy.data(), nullptr, nullptr).GetString());
}

inline std::string ToUtf8(const std::string& gbk) {
  CString copy(gbk.c_str());
  return std::string(GBKToUtf8(copy.GetBuffer(copy.GetLength()), nullptr, nullptr).GetString());
}

class EngineTypist {
 public:
  EngineTypist(const std::string& dist, const typInputSettings& settings)
      : m_dist(dist), m_settings(settings) {}
  ~EngineTypist() { Stop(); }

  // A fresh engine on a fresh copy of the data; false when it cannot be
  // copied.
  bool Fresh() {
    Stop();
    m_work = std::make_unique<kvrtest::ScratchDir>();
    // Hard links are enough: the engine never writes a file in place, it
    // renames a new one over it.
    if (!LinkAll(m_dist, m_work->Path())) return false;
    m_host.dataDir = m_work->Path() + "/";
    m_host.focus = 77;
    enginetest::StartEngine(m_host, m_settings);
    memset(&dictionary.m_fwdEvent, 0, sizeof dictionary.m_fwdEvent);
    dictionary.m_fwdEvent.connect_id = 1;
    dictionary.m_fwdEvent.icid = 2;
    m_running = true;
    ++m_starts;
    return true;
  }

  // Before an item: no keys, no last commit, no calls recorded; a fresh
  // engine when the last item changed the lexicon.
  void Begin() {
    if (!m_running || dictionary.LexiconDirty()) Fresh();
    dictionary.ResetChnInput(1, 0, 1);
    dictionary.ForgetLastCommit();
    m_host.calls.clear();
  }

  // What was committed since Begin, in GBK; the keys left are dropped.
  std::string End() {
    std::string gbk;
    for (const std::string& c : m_host.Calls("commit ")) {
      const size_t sp = c.find(' ', 7);  // "commit 1/2 text"
      if (sp != std::string::npos) gbk += c.substr(sp + 1);
    }
    dictionary.ResetChnInput(1, 0, 1);
    return gbk;
  }

  int Starts() const { return m_starts; }

 private:
  // Links every regular file of from into to; copies all when a link
  // fails (another file system).
  static bool LinkAll(const std::string& from, const std::string& to) {
    DIR* d = opendir(from.c_str());
    if (!d) return false;
    bool linked = true;
    while (dirent* e = readdir(d)) {
      if (e->d_type != DT_REG) continue;
      const std::string name = e->d_name;
      if (link((from + "/" + name).c_str(), (to + "/" + name).c_str()) != 0) linked = false;
    }
    closedir(d);
    return linked || enginetest::CopyRegularFiles(from, to);
  }
  void Stop() {
    if (!m_running) return;
    dictionary.CloseDictionary();
    SetEngineHost(nullptr);
    m_running = false;
  }

  std::string m_dist;
  typInputSettings m_settings;
  std::unique_ptr<kvrtest::ScratchDir> m_work;
  RecordingHost m_host;
  bool m_running = false;
  int m_starts = 0;
};

}  // namespace quality
