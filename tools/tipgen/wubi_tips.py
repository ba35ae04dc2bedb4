#!/usr/bin/env python3
"""Writes engine/display/WubiTipRules.cpp, the shape-code rows of the coding
tips, from the Wubi 86 code table and the stroke table the shipped
dictionaries are built from (Rime's wubi86.dict.yaml and stroke.dict.yaml).

Two kinds of mistake are derived, for the characters people type most
(the table's own weights):

- The last-stroke identification key. A character of two roots is typed by
  its roots and one key that tells its last stroke (the zone: G F D for a
  horizontal, H J K vertical, T R E left-falling, Y U I dot, N B V turning)
  and its shape (the key within the zone: left-right, top-bottom, mixed).
  People mostly get the shape wrong, so the other two keys of the zone are
  the mistakes; the hint gives the right code and the shape.
- The root characters. A character that is itself a root is typed by its
  key, then its first, second and last strokes. People type the third
  stroke instead of the last; the hint gives the right code.

A mistake is kept only where it is no code of the table at all (so a tip
never stands over a real character or phrase), not a code of the character
it names, and not claimed by a more frequent character. The rows are split
over the five links of the tip chain: the root characters first, then the
identification keys by zone.

Run it again when the code table changes:
    python3 tools/tipgen/wubi_tips.py [rime-data-dir] > engine/display/WubiTipRules.cpp
tests/engine/display/WubiTips_test.cpp checks every row against the shipped
dictionaries.
"""
import collections
import re
import sys

RIME = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/rime-data"
# How many of the most used characters get rules.
TOP = 4000
# Keys at which a link of the chain stops without a tip (see CodingTips.cpp):
# a rule on them could never fire.
STOPPERS = {"hq", "fi"}

ZONES = ["gfd", "hjk", "tre", "yui", "nbv"]
ZONE_OF = {k: z for z in ZONES for k in z}
# The stroke table spells strokes h s p n z; the shape code types them on
# the first key of their zone.
STROKE_KEY = {"h": "g", "s": "h", "p": "t", "n": "y", "z": "n"}
SHAPES = ["左右结构", "上下结构", "杂合结构"]


def read_table(path, pattern):
    rows = []
    body = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line == "...":
                body = True
                continue
            if not body or not line or line.startswith("#"):
                continue
            parts = line.split("\t")
            if len(parts) >= 2 and re.fullmatch(pattern, parts[1]):
                rows.append(parts)
    return rows


def main():
    codes = collections.defaultdict(set)
    weight = collections.Counter()
    every_code = set()
    for parts in read_table(RIME + "/wubi86.dict.yaml", "[a-z]{1,4}"):
        text, code = parts[0], parts[1]
        every_code.add(code)
        if len(text) == 1:
            codes[text].add(code)
            w = int(parts[2]) if len(parts) > 2 and parts[2].isdigit() else 0
            weight[text] = max(weight[text], w)
    strokes = {}
    for parts in read_table(RIME + "/stroke.dict.yaml", "[hspnz]+"):
        if len(parts[0]) == 1 and parts[0] not in strokes:
            strokes[parts[0]] = "".join(STROKE_KEY[s] for s in parts[1])

    def gbk(ch):
        try:
            return len(ch.encode("gbk")) == 2
        except UnicodeEncodeError:
            return False

    top = [c for c in sorted(codes, key=lambda c: (-weight[c], c)) if gbk(c)][:TOP]
    claimed = set(STOPPERS)
    links = [[], [], [], [], []]

    def add(link, ch, code, mistakes, hint):
        keep = [m for m in mistakes
                if m not in every_code and m not in codes[ch] and m not in claimed]
        if not keep:
            return
        claimed.update(keep)
        links[link].append((ch, code, keep, hint))

    for ch in top:
        full = max(codes[ch], key=lambda c: (len(c), c))
        s = strokes.get(ch)
        if not s or len(full) < 3:
            continue
        if full == full[0] * 4:
            continue  # a key-name character
        # A root character: key, then first, second and last strokes.
        if len(s) >= 4 and full[1:] == s[0] + s[1] + s[-1]:
            if s[2] != s[-1]:
                add(0, ch, full, [full[0] + s[0] + s[1] + s[2]],
                    "“%s”输为 %s（成字字根：键名，首、次、末笔）" % (ch, full.upper()))
            continue
        if len(s) <= 3 and full[1:] == s:
            continue  # a root character of up to three strokes
        # Two roots and the identification key of the last stroke.
        if len(full) != 3 or full[2] not in ZONE_OF:
            continue
        zone = ZONE_OF[full[2]]
        if zone != ZONE_OF[s[-1]]:
            continue  # the key is a root, or the character is a special case
        shape = SHAPES[zone.index(full[2])]
        add(1 + min(ZONES.index(zone), 3), ch, full, [full[:2] + k for k in zone if k != full[2]],
            "“%s”输为 %s（%s，识别码 %s）" % (ch, full.upper(), shape, full[2].upper()))

    write(links)


def escape(text):
    return "".join("\\x%02X" % b if b >= 0x80 else chr(b) for b in text.encode("gbk"))


def literal(text):
    # Adjacent literals keep a hex escape from running into a following
    # letter or digit.
    out, prev_hex = '"', False
    for b in text.encode("gbk"):
        if b >= 0x80:
            out += "\\x%02X" % b
            prev_hex = True
        else:
            c = chr(b)
            if prev_hex and c in "0123456789abcdefABCDEF":
                out += '" "'
            out += c
            prev_hex = False
    return out + '"'


def write(links):
    print("// Generated by tools/tipgen/wubi_tips.py from the Wubi 86 code table and")
    print("// the stroke table; run it again instead of editing the rows by hand.")
    print("// The shape-code rows of the coding tips, link by link: the keys that")
    print("// are a known mistake, the hint, and the character and code the hint")
    print("// names (tests/engine/display/WubiTips_test.cpp checks them against the")
    print("// shipped dictionaries).")
    print('#include "engine/internal/WubiTipRules.h"')
    print()
    print("// clang-format off")
    print("namespace wubitips {")
    print()
    for i, rows in enumerate(links):
        print("const TipRow kLink%d[] = {" % (i + 1))
        for ch, code, mistakes, hint in rows:
            keys = ", ".join('"%s"' % m for m in mistakes)
            print("    // " + hint)
            print("    {{%s}, %s, %s, \"%s\"}," % (keys, literal(hint), literal(ch), code))
        print("};")
        print()
    print("const TipLink kLinks[kLinkCount] = {")
    for i in range(5):
        print("    {kLink%d, sizeof kLink%d / sizeof kLink%d[0]}," % (i + 1, i + 1, i + 1))
    print("};")
    print()
    print("}  // namespace wubitips")
    sys.stderr.write("rules per link: %s, total %d\n"
                     % ([len(r) for r in links], sum(len(r) for r in links)))


main()
