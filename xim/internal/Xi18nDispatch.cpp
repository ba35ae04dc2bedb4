// Xi18nDispatch.cpp: the tables of protocol procedures and the entry that
// routes one incoming message to its procedure.
#include "xim/internal/Xi18nDispatch.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/ProgramLines.h"
#include "xim/XimServer.h"
#include "xim/internal/Xi18nCore.h"
#include "xim/internal/Xi18nHandlers.h"

namespace {
// Written at setup (or by tests) before any message arrives; read by the
// dispatch below. One thread.
Xi18nMessageProc g_messageProcs[256];
Xi18nCallbackProc g_callbackProcs[256];
bool g_installed = false;

// The server's own procedures go in on first use, before any test or
// message can look at the tables.
void EnsureInstalled() {
  if (g_installed) return;
  g_installed = true;
  _Xi18nInstallProcs(g_messageProcs, g_callbackProcs);
}
}  // namespace

Xi18nMessageProc _Xi18nSetMessageProc(uint8_t major, Xi18nMessageProc proc) {
  EnsureInstalled();
  Xi18nMessageProc old = g_messageProcs[major];
  g_messageProcs[major] = proc;
  return old;
}

Xi18nCallbackProc _Xi18nSetCallbackProc(uint8_t major, Xi18nCallbackProc proc) {
  EnsureInstalled();
  Xi18nCallbackProc old = g_callbackProcs[major];
  g_callbackProcs[major] = proc;
  return old;
}

Xi18nCallbackProc _Xi18nGetCallbackProc(uint8_t major) {
  EnsureInstalled();
  return g_callbackProcs[major];
}

std::FILE* IMTraceFile() {
  static std::FILE* const file = [] {
    const char* path = std::getenv("KVR_XIM_TRACE");
    std::FILE* f = path && *path ? std::fopen(path, "a") : nullptr;
    // Whole lines, for a reader that follows the file while kvr runs.
    if (f) std::setvbuf(f, nullptr, _IOLBF, 0);
    return f;
  }();
  return file;
}

long long IMTraceMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void _Xi18nTrace(char way, uint16_t connect_id, const uint8_t* p, int length) {
  std::FILE* file = IMTraceFile();
  if (!file || length < 4) return;
  uint16_t ic = 0;
  if (length >= 8) std::memcpy(&ic, p + 6, 2);
  char key[64] = "";
  // XIM_FORWARD_EVENT: ids, flag, serial, then the wire event.
  if (p[0] == XIM_FORWARD_EVENT && length >= 12 + 32) {
    uint16_t flag, serial, state;
    std::memcpy(&flag, p + 8, 2);
    std::memcpy(&serial, p + 10, 2);
    std::memcpy(&state, p + 12 + 28, 2);
    std::snprintf(key, sizeof key, " flag %u serial %u type %u code %u state %u", flag, serial,
                  p[12], p[13], state);
  }
  // XIM_COMMIT: ids, then the flag, whose bit 0 asks the client for a sync
  // reply.
  if (p[0] == XIM_COMMIT && length >= 10) {
    uint16_t flag;
    std::memcpy(&flag, p + 8, 2);
    std::snprintf(key, sizeof key, " flag %u", flag);
  }
  std::fprintf(file, "%lld %c c%u %u/%u ic %u%s\n", IMTraceMs(), way, connect_id, p[0], p[1], ic,
               key);
}

void _Xi18nMessageHandler(XIMS ims, uint16_t connect_id, uint8_t* p, int length, int* keep) {
  _Xi18nTrace('<', connect_id, p, length);
  Xi18nCore* core = Xi18nOf(ims);
  if (!_Xi18nFindClient(core, connect_id)) {
    programlines::SayF("xim: message for unknown connection %u dropped", connect_id);
    return;
  }
  uint16_t units;
  if (length < 4 || (std::memcpy(&units, p + 2, 2), 4 + 4 * static_cast<int>(units) != length)) {
    _Xi18nSayDropped(core, connect_id, "message of %d bytes disagrees with its header", length);
    return;
  }
  EnsureInstalled();
  Xi18nMessageProc proc = g_messageProcs[p[0]];
  if (!proc) return;
  IMProtocol call_data;
  std::memset(&call_data, 0, sizeof call_data);
  call_data.any.major_code = p[0];
  call_data.any.minor_code = p[1];
  call_data.any.connect_id = connect_id;
  proc(ims, &call_data, Xi18nMessage{p, length}, keep);
}
