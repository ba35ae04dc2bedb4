#!/usr/bin/env bash
# Runs kvr.
# Sets up the machine and builds the distribution directory (kvr, kvrsetup
# and their data: the target kvr_dist; no test or benchmark) in build/,
# configured as tools/test.sh configures it, so that the tests reuse it.
#   KVR_JOBS=N        parallel build jobs (default: all cores)
#   KVR_SKIP_SETUP=1  do not run tools/setup.sh
# With DISPLAY set: puts its Chinese font directory on the display's font
# path and runs kvr from it on that display, in the foreground (Ctrl+C ends
# it, and it saves what it learned first), serving as "Kivra" whatever
# XMODIFIERS the desktop set for its own input method, as the installed
# launch scripts do: the clients select it with XMODIFIERS=@im=Kivra. To
# serve under another name, run build/dist/kvr with XMODIFIERS=@im=NAME.
# Without DISPLAY: the demo on a private Xvfb (tools/demo.py): kvr, an xterm
# selecting it, Ctrl+Space and a pinyin sentence typed through XTEST; it
# prints what the xterm received and saves a screenshot of the panes
# (kvr-demo.png, or the path in KVR_DEMO_SHOT).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ "${KVR_SKIP_SETUP:-0}" != 1 ]; then
  bash tools/setup.sh
fi
. tools/configure.sh
kvr_configure build
cmake --build build -j "${KVR_JOBS:-$(nproc)}" --target kvr_dist
dist="$root/build/dist"
if [ -z "${DISPLAY:-}" ]; then
  exec python3 tools/demo.py "$dist" "${KVR_DEMO_SHOT:-$PWD/kvr-demo.png}"
fi
# The Chinese font directory must be on the display's font path for kvr's
# GBK and Big5 font sets.
if ! xset q 2>/dev/null | grep -qF "$dist/fonts"; then
  xset +fp "$dist/fonts" && xset fp rehash || echo "run: cannot add $dist/fonts to the font path" >&2
fi
# kvr takes its server's name from XMODIFIERS: a desktop's @im=ibus would
# have it serve as ibus, or refuse to start beside a running ibus.
export XMODIFIERS=@im=Kivra
exec "$dist/kvr" "$@"
