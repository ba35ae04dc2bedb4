"""Measures what a user meets of kvr's limits on a private X server:

  stream   one machine-speed stream of 40 words into two xterms, the focus
           moved between words (one xdotool command, as a script types),
           Chinese input off (kvr's state at start); how many of each
           xterm's 20 words arrive whole, with kvr and with no input method.
  wakeups  kvr's wake-ups a second while the user does nothing: the
           voluntary context switches of its process over a quiet spell,
           with the bar only, a popup menu open, the input options open and
           the word search open.

Usage: ui_measures.py DIST_DIR stream [RUNS]
       ui_measures.py DIST_DIR wakeups [SECONDS]
Needs Xvfb, xterm and xdotool. Prints one line a measurement, with the load
average when it was taken. Every process it starts is stopped by its id.
Nothing here asserts: the figures go into the README by hand.
"""
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

_spec = importlib.util.spec_from_file_location(
    "kvrdemo", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "demo.py"))
demo = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(demo)

WORDS_A = ["shouji", "laoshi", "kafei", "women", "beijing", "zhongguo", "pengyou", "xuesheng",
           "dianying", "gongzuo", "shijie", "wenti", "jintian", "mingtian", "xiexie", "yinyue",
           "tushuguan", "fangjian", "chuzuche", "shangdian"]
WORDS_B = ["diannao", "yiyuan", "huoche", "feiji", "dongxi", "shenghuo", "xuexiao", "pengzhuang",
           "kaishi", "jieshu", "qiche", "yifu", "zaoshang", "wanshang", "shuiguo", "canting",
           "jichang", "shoubiao", "bangongshi", "huanying"]
BAR_X, BAR_Y = 512, 450  # the bar's corner on 1024x600: Left W/2, Top bottom - 150
MAIN_CELL, PREFS_CELL = 10, 110


def loadavg():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


class Session:
    """Xvfb, a copy of the distribution and kvr (or none) on it."""

    def __init__(self, dist, with_kvr=True):
        self.work = tempfile.mkdtemp(prefix="kvr-measure.")
        self.procs = []
        fonts = ",".join([os.path.join(dist, "fonts"), "/usr/share/fonts/X11/misc", "built-ins"])
        xvfb, self.display = demo.start_xvfb(fonts)
        self.procs.append(xvfb)
        self.env = dict(os.environ, DISPLAY=self.display)
        self.name = "KvrMeasure%d" % os.getpid()
        self.kvr = None
        self.x = demo.X(self.display)
        if with_kvr:
            copy = os.path.join(self.work, "dist")
            shutil.copytree(dist, copy, symlinks=True)
            log = open(os.path.join(self.work, "kvr.log"), "wb")
            self.kvr = subprocess.Popen([os.path.join(copy, "kvr")],
                                        env=dict(self.env, XMODIFIERS="@im=" + self.name),
                                        stdin=subprocess.DEVNULL, stdout=log,
                                        stderr=subprocess.STDOUT)
            self.procs.append(self.kvr)
            demo.wait_for("kvr", lambda: self.kvr.poll() is not None or self.x.serving(self.name),
                          120)
            if self.kvr.poll() is not None:
                raise RuntimeError("kvr ended with %d" % self.kvr.returncode)

    def xterm(self, tag, y):
        wid, out = os.path.join(self.work, tag + ".wid"), os.path.join(self.work, tag + ".out")
        mods = "@im=" + self.name if self.kvr else "@im=none"
        p = subprocess.Popen(
            ["xterm", "-geometry", "60x6+10+%d" % y, "-e", "sh", "-c",
             'echo "$WINDOWID" > "$0.tmp" && mv "$0.tmp" "$0" && exec cat > "$1"', wid, out],
            env=dict(self.env, XMODIFIERS=mods, LC_ALL="zh_CN.UTF-8", LANG="zh_CN.UTF-8"),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(p)
        demo.wait_for("xterm", lambda: os.path.exists(wid), 30)
        with open(wid) as f:
            return int(f.read().strip()), out

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def close(self):
        self.x.close()
        for p in reversed(self.procs):
            demo.stop(p)
        shutil.rmtree(self.work, ignore_errors=True)


def whole(path, words):
    if not os.path.exists(path):
        return 0
    with open(path, "rb") as f:
        got = f.read().decode("utf-8", "replace").split()
    return sum(1 for w in words if w in got)


def stream_run(dist, with_kvr):
    s = Session(dist, with_kvr)
    try:
        a, out_a = s.xterm("a", 10)
        b, out_b = s.xterm("b", 200)
        time.sleep(1.0)
        args = []
        for wa, wb in zip(WORDS_A, WORDS_B):
            for win, word in ((a, wa), (b, wb)):
                args += ["windowfocus", win, "key", "--delay", "0"] + list(word) + ["space"]
        for win in (a, b):
            args += ["windowfocus", win, "key", "--delay", "0", "Return"]
        load = loadavg()
        s.xdotool(*args)
        # cat sees a line once its Return arrives; a window whose Return was
        # lost gets another, typed slowly after the stream.
        for win, path in ((a, out_a), (b, out_b)):
            try:
                demo.wait_for("the line", lambda: os.path.exists(path) and
                              open(path, "rb").read().endswith(b"\n"), 10)
            except RuntimeError:
                s.xdotool("windowfocus", win, "sleep", "0.5", "key", "Return")
                try:
                    demo.wait_for("the line", lambda: os.path.exists(path) and
                                  open(path, "rb").read().endswith(b"\n"), 10)
                except RuntimeError:
                    pass
        time.sleep(0.5)
        if os.environ.get("KVR_MEASURE_SHOW"):
            for path in (out_a, out_b):
                if os.path.exists(path):
                    print("  received: %r" % open(path, "rb").read().decode("utf-8", "replace"))
        return whole(out_a, WORDS_A), whole(out_b, WORDS_B), load
    finally:
        s.close()


def voluntary(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches"):
                return int(line.split()[1])
    return 0


def wakeups(s, seconds):
    time.sleep(2.0)  # what the opening did settles
    before, t0 = voluntary(s.kvr.pid), time.monotonic()
    time.sleep(seconds)
    after, t1 = voluntary(s.kvr.pid), time.monotonic()
    return (after - before) / (t1 - t0)


def click_bar(s, cell):
    s.xdotool("mousemove", BAR_X + cell, BAR_Y + 10, "click", "1")
    time.sleep(0.8)


def wakeup_run(dist, seconds):
    s = Session(dist)
    try:
        win, _ = s.xterm("a", 10)
        time.sleep(0.5)
        s.x.focus(win)
        s.x.tap("space", ctrl=True, hold=0.3)  # shows the bar, Chinese input
        time.sleep(1.0)
        s.xdotool("mousemove", 900, 100)
        results = [("bar only", wakeups(s, seconds), loadavg())]
        click_bar(s, MAIN_CELL)
        results.append(("main menu open", wakeups(s, seconds), loadavg()))
        s.xdotool("key", "Escape")
        time.sleep(1.0)
        click_bar(s, PREFS_CELL)
        s.xdotool("key", "Return")  # the input options
        time.sleep(1.5)
        s.xdotool("mousemove", 900, 100)
        results.append(("input options open", wakeups(s, seconds), loadavg()))
        s.xdotool("key", "Escape")
        time.sleep(1.0)
        click_bar(s, MAIN_CELL)
        s.xdotool("key", "End", "Up", "Up", "Up", "Return")  # the word search
        time.sleep(1.5)
        s.xdotool("mousemove", 900, 100)
        results.append(("word search open", wakeups(s, seconds), loadavg()))
        return results
    finally:
        s.close()


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    dist, what = os.path.abspath(sys.argv[1]), sys.argv[2]
    if what == "stream":
        runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
        for with_kvr in (True, False):
            for _ in range(runs):
                wa, wb, load = stream_run(dist, with_kvr)
                print("stream %s: %d and %d of 20 words whole (load %s)"
                      % ("kvr, Chinese input off" if with_kvr else "no input method", wa, wb,
                         load), flush=True)
    elif what == "wakeups":
        seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 20
        for state, rate, load in wakeup_run(dist, seconds):
            print("wakeups %s: %.2f a second over %g s (load %s)" % (state, rate, seconds, load),
                  flush=True)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
