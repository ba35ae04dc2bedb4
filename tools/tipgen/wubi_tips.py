#!/ usr / bin / env python3
"""Writes engine/display/WubiTipRules.cpp, the shape-code rows of the coding
tips, from the Wubi 86 code table and the stroke table the shipped
dictionaries are built from (Rime's wubi86.dict.yaml and stroke.dict.yaml).

Only GB2312 characters get rows. Five kinds of mistake are derived, each
hint giving the code the table holds, in Chinese and in English (the
English UI's status tip):

- Key-name characters (王 GGGG): typed by their key four times, but people
  code them like other root characters, by the key and the strokes.
- Root characters (五 GGHG): the key, then the first, second and last
  strokes; people type the third stroke instead of the last.
- Roots put on the wrong key: a root typed with the key of a look-alike
  root or of the zone of its first stroke (乃 on B like 了, 力 on V like
  刀). The mistake is the code of a character holding the root with that
  one key changed.
- Characters split against the writing order: the same roots taken in the
  wrong order (two neighbouring keys of the code swapped).
- Look-alike characters (末 GSI, 未 FII) whose codes share keys: one key of
  the other's code mixed into the code.
- The last-stroke identification key. A character of two roots is typed by
  its roots and one key that tells its last stroke (the zone: G F D for a
  horizontal, H J K vertical, T R E left-falling, Y U I dot, N B V turning)
  and its shape (the key within the zone: left-right, top-bottom, mixed).
  People mostly get the shape wrong, so the other two keys of the zone are
  the mistakes.

A mistake is kept only where it is no code of the table at all (so a tip
never stands over a real character or phrase) and no earlier row fires on
it (first match wins). Each row carries its kind of test:

- starts with: no code of the table starts with the mistake, so keys that
  begin with it are a wrong code whatever follows;
- equals: some code starts with the mistake (TKD begins TKDB).

The engine tries the rows on ended keys only (the commit's, or typed keys
that no code of the loaded dictionaries goes on from), so a tip never
flashes over a right code on the way.

The matcher also knows the tests these rows do not use (contains, with
exceptions, a neighbour key, a prefix, a length guard, an extra line).
In Wubi the codes of a phrase and of the next character follow one another
in one key string, so a test in the middle of the keys cannot tell where a
character's code starts; the rows test the start of the keys.

Run it again when the code table changes:
    python3 tools/tipgen/wubi_tips.py [rime-data-dir] > engine/display/WubiTipRules.cpp
tests/engine/display/WubiTips_test.cpp checks every row against the shipped
dictionaries; the WubiTipRulesUpToDate test compares this output with the
committed file.
"""
import collections
import re
import sys

RIME = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/rime-data"
#How many of the most used characters get identification - key rules.
TOP = 4000
#Keys at which a link of the chain stops without a tip(see CodingTips.cpp):
#a rule on them could never fire.
STOPPERS = {"hq", "fi"}

ZONES = ["gfd", "hjk", "tre", "yui", "nbv"]
ZONE_OF = {
k: z for z in ZONES for k in z}
#The stroke table spells strokes h s p n z; the shape code types them on
#the first key of their zone.
STROKE_KEY = {"h": "g", "s": "h", "p": "t", "n": "y", "z": "n"}
SHAPES = ["左右结构", "上下结构", "杂合结构"]
SHAPES_EN = ["left and right", "top and bottom", "mixed"]

#Roots people put on the wrong key : the root, its key, the key they use
#(a look - alike root's or the zone of the first stroke), why, and
#characters that hold the root with the place of its key in their code
#(1 - based).The generator checks each place against the table.
WRONG_KEY_ROOTS = [
    ("乃", "e", "b", "形似“了”", "乃1 秀2 仍2 孕1 透2 携4"),
    ("力", "l", "v", "形似“刀”", "力1 男2 加1 动3 历2 功2 劣3 努3 励4 劲3"),
    ("刀", "v", "l", "形似“力”", "刀1 分2 切2 召1 初3 剪4 券3 窃4"),
    ("几", "m", "v", "形似“九”", "几1 机2 朵1 凡1 沿2 船3 凭4 亢2 秃2"),
    ("九", "v", "m", "形似“几”", "九1 旭1 染2 究3 丸1 杂1 鸠1"),
    ("匕", "x", "a", "形似“七”", "匕1 比1 化2 此2 北2 它2 死3 旨1 匙4"),
    ("七", "a", "x", "形似“匕”", "七1 切1 皂2 柒2"),
    ("巴", "c", "n", "形似“已”", "巴1 把2 爸3 吧2 爬4 肥2 靶3 芭2"),
    ("马", "c", "n", "首笔折，误放 N", "马1 妈2 吗2 码2 骑1 驾3 骂3 驶1 驻1"),
    ("也", "b", "n", "首笔折，误放 N", "也1 他2 地2 池2 她2 驰2 施3 弛2"),
    ("皮", "h", "c", "末部似“又”", "皮1 波2 破2 被3 披2 坡2 疲2 颇1"),
    ("斤", "r", "t", "首笔撇，误放 T", "斤1 近1 听2 所3 新3 折2 斥1 匠2"),
    ("由", "m", "l", "形似“田”", "由1 油2 抽2 笛2 邮1 届2 袖3 宙2"),
    ("用", "e", "m", "形似“冂”", "用1 角2 佣2 拥2 甬2 痈2"),
    ("弓", "x", "n", "首笔折，误放 N", "弓1 引1 弟2 强1 张1 弹1 粥1 躬4"),
    ("耳", "b", "h", "形似“目”", "耳1 取1 聊1 职1 聪1 联1 耻1 闻2"),
    ("四", "l", "k", "形似“口”", "四1 罗1 置1 罪1 署1 罚1"),
]

#Characters people split against the writing order.
WRITING_ORDER = ("凸 凹 州 夜 鬼 噩 戊 戌 戍 年 我 成 身 长 东 乐 母 舟 片 丹 为 义 "
                 "头 失 垂 卑 事 重 必 出 民 农 册 鸟 乌 专 击 兜 爽 函 敝 粤 禹 舞 "
                 "卵 段 拜 赛 曳 伐 貌 假 黄 寒 承 肃 象 博 冉 甩 凡 丸 毋 毒 鼎 乘 "
                 "报 半 史 甘 世 非 巨 丑 亥 予 书 尤 勿 甫 兆 臣").split()

#Characters that look alike.
LOOK_ALIKES = ("己已巳 未末 戊戌戍戎 天夭 拔拨 候侯 刺剌 免兔 冶治 "
               "千干于 旦且 午牛 失矢 乌鸟 兵乒乓 待侍 徒徙 祟崇 亨享 戈弋 栗粟 盲肓 "
               "狠狼 鸣呜 茶荼 辨辩辫瓣 撤撒 拆折 竞竟 人入八 王玉主 贝见 "
               "休体 木本术 汗汁 幸辛 住往 准淮 泪汨 眯咪 冷泠 壁璧 赢嬴 "
               "析拆 逮递 暑署 蓝篮 杨扬 纹纺 陷馅 喝渴 怡治 猫描 住往注柱 洒酒 哀衰衷 "
               "挟狭峡侠 暇瑕遐 汤扬杨 梁粱 楼搂 晴睛清请情 棵颗 渴喝褐竭 陪倍赔 "
               "慕幕墓暮募 拣拌 铃玲岭 峰锋蜂逢 俩辆 愉偷输 榆喻").split()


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


def gb2312(ch):
    try:
        return len(ch.encode("gb2312")) == 2
    except UnicodeEncodeError:
        return False


def why_english(why):
    """The English of a WRONG_KEY_ROOTS reason."""
    m = re.fullmatch("形似“(.)”", why)
    if m:
        return "it looks like " + m.group(1)
    m = re.fullmatch("末部似“(.)”", why)
    if m:
        return "its end looks like " + m.group(1)
    m = re.fullmatch("首笔(.)，误放 (.)", why)
    if m:
        stroke = {"折": "a turn", "撇": "a left fall"}[m.group(1)]
        return "its first stroke is %s, yet it is not on %s" % (stroke, m.group(2))
    sys.exit("wubi_tips: no English for %s" % why)


class Row:
    def __init__(self, test, keys, hint, ch, code):
        self.test = test  # "equals", "contains" or "starts"
        self.keys = keys
        self.exceptions = []
        self.more_than = 0
        self.not_after = ""
        self.not_start = ""
        self.hint = hint[0]
        self.hint_en = hint[1]
        self.also_found = ""
        self.also_line = ""
        self.ch = ch
        self.code = code

    def fires(self, keys):
        """The matcher of CodingTips.cpp, to keep first-match-wins true."""
        if self.more_than and len(keys) <= self.more_than:
            return False
        if keys in self.exceptions:
            return False
        if self.not_start and keys.startswith(self.not_start):
            return False
        for k in self.keys:
            if self.test == "equals" and keys == k:
                return True
            if self.test == "starts" and keys.startswith(k):
                return True
            if self.test == "contains":
                at = keys.find(k)
                while at >= 0:
                    if not self.not_after or at == 0 or keys[at - 1] != self.not_after:
                        return True
                    at = keys.find(k, at + 1)
        return False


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
#The shipped dictionaries file phrases under keys of their own : the
#full codes of two or three characters one after the other, and the
#first keys of the first three and the last character of a longer one.
#Every such key of four keys or less counts as a code(a superset : any
#phrase of the word lists). The word codes of the table's words are codes
#of the table; the word code the rule gives a phrase the table does not
#list may be a mistake of a row, and then the tip shows beside the phrase.
    def full_codes(ch):
        if not codes.get(ch):
            return []
        n = max(len(c) for c in codes[ch])
        return [c for c in codes[ch] if len(c) == n]

    words = set()
    for name in ("essay.txt", "wubi86.dict.yaml", "pinyin_simp.dict.yaml",
                 "luna_pinyin.dict.yaml", "terra_pinyin.dict.yaml"):
        with open(RIME + "/" + name, encoding="utf-8") as f:
            for line in f:
                text = line.split("\t")[0]
                if 2 <= len(text) <= 12 and all(c in codes for c in text):
                    words.add(text)
    for text in words:
        if len(text) >= 4:
            for a in full_codes(text[0]):
                for b in full_codes(text[1]):
                    for c in full_codes(text[2]):
                        for d in full_codes(text[-1]):
                            every_code.add(a[0] + b[0] + c[0] + d[0])
        elif sum(min(len(c) for c in full_codes(ch)) for ch in text) <= 4:
            for k in [""]:
                for ch in text:
                    k = [x + y for x in ([k] if isinstance(k, str) else k)
                         for y in full_codes(ch)]
                for x in k:
                    every_code.add(x)
                    if len(x) <= 3:  # a pinyin letter completes such a key
                        for letter in "abcdefghijklmnopqrstuvwxyz":
                            every_code.add((x + letter + letter)[:4] if len(x) == 2
                                           else x + letter)
    starts = set()
    for code in every_code:
        for n in range(1, len(code) + 1):
            starts.add(code[:n])
    strokes = {}
    for parts in read_table(RIME + "/stroke.dict.yaml", "[hspnz]+"):
        if len(parts[0]) == 1 and parts[0] not in strokes:
            strokes[parts[0]] = "".join(STROKE_KEY[s] for s in parts[1])

    def full(ch):
        return max(codes[ch], key=lambda c: (len(c), c)) if codes.get(ch) else None

    links = [[], [], [], [], []]
    rows = []

    def add(link, ch, code, mistakes, hint):
        """Adds the mistakes that are no code and no earlier row's, as one
        row of each kind of test they need."""
        if not gb2312(ch):
            return
        kinds = {
  "starts" : [], "equals" : []}
        for m in mistakes:
            if m in every_code or m in codes[ch] or m in STOPPERS or len(m) < 2:
                continue
            if any(r.fires(m) for r in rows):
                continue
            if any(m in r.keys for r in rows):
                continue
            kind = "equals" if m in starts else "starts"
            if m not in kinds[kind]:
                kinds[kind].append(m)
        for kind, keep in kinds.items():
            if keep:
                row = Row(kind, keep[:2], hint, ch, code)
                rows.append(row)
                links[link].append(row)

#Key - name characters : the key four times.
    for key in "gfdsahjklmtrewqyuiopnbvcx":
        names = [c for c in codes if key * 4 in codes[c] and gb2312(c)]
        for ch in names:
            s = strokes.get(ch, "")
            if len(s) < 3:
                continue
            add(0, ch, key * 4, [key + s[0] + s[1] + s[-1], key + s[:3]],
                ("“%s”输为 %s（键名字：连敲四下键名）" % (ch, (key * 4).upper()),
                 "%s is typed %s (a key-name root: its key four times)"
                 % (ch, (key * 4).upper())))

    top = [c for c in sorted(codes, key=lambda c: (-weight[c], c)) if gb2312(c)][:TOP]

#Root characters : key, then first, second and last strokes.
    for ch in top:
        code = full(ch)
        s = strokes.get(ch)
        if not s or len(code) != 4 or code == code[0] * 4:
            continue
        if len(s) >= 4 and code[1:] == s[0] + s[1] + s[-1] and s[2] != s[-1]:
            add(0, ch, code, [code[0] + s[0] + s[1] + s[2]],
                ("“%s”输为 %s（成字字根：键名，首、次、末笔）" % (ch, code.upper()),
                 "%s is typed %s (a root character: its key, then its first, second"
                 " and last strokes)" % (ch, code.upper())))

#Roots on the wrong key.
    for root, key, wrong, why, chars in WRONG_KEY_ROOTS:
        for item in chars.split():
            ch, place = item[0], int(item[1:]) - 1
            code = full(ch)
            if not code or place >= len(code) or code[place] != key:
                sys.exit("wubi_tips: %s has no %s at %d in %s" % (ch, key, place + 1, code))
            mistake = code[:place] + wrong + code[place + 1:]
            add(1, ch, code, [mistake],
                ("“%s”输为 %s（“%s”在 %s 键上，%s）" % (ch, code.upper(), root, key.upper(), why),
                 "%s is typed %s (%s is on key %s; %s)"
                 % (ch, code.upper(), root, key.upper(), why_english(why))))

#Writing order : neighbouring keys swapped.
    for ch in WRITING_ORDER:
        code = full(ch)
        if not code or len(code) < 3:
            continue
        swaps = []
        for i in range(len(code) - 2 if len(code) == 4 else len(code) - 1):
            if code[i] != code[i + 1]:
                swaps.append(code[:i] + code[i + 1] + code[i] + code[i + 2:])
        add(2, ch, code, swaps,
            ("“%s”输为 %s（按书写顺序取字根）" % (ch, code.upper()),
             "%s is typed %s (its roots in writing order)" % (ch, code.upper())))

#Look - alike characters : one key of the other's code.
    for group in LOOK_ALIKES:
        for ch in group:
            code = full(ch)
            if not code:
                continue
            for other in group:
                oc = full(other)
                if other == ch or not oc or len(oc) != len(code):
                    continue
                if code == code[0] * 4 or oc == oc[0] * 4:
                    continue  # a key-name character is typed apart
                if 2 * sum(a == b for a, b in zip(code, oc)) < len(code) - 1:
                    continue  # coded from other roots: no key to mix up
                mixed = [code[:i] + oc[i] + code[i + 1:] for i in range(1, len(code))
                         if oc[i] != code[i]]
                add(3, ch, code, mixed,
                    ("“%s”输为 %s，形近的“%s”输为 %s" % (ch, code.upper(), other, oc.upper()),
                     "%s is typed %s; %s, which looks like it, is typed %s"
                     % (ch, code.upper(), other, oc.upper())))

#The last - stroke identification key.
    for ch in top:
        code = full(ch)
        s = strokes.get(ch)
        if not s or len(code) != 3 or code[2] not in ZONE_OF:
            continue
        if len(s) <= 3 and code[1:] == s:
            continue  # a root character of up to three strokes
        zone = ZONE_OF[code[2]]
        if zone != ZONE_OF[s[-1]]:
            continue  # the key is a root, or the character is a special case
        shape = zone.index(code[2])
        add(4, ch, code, [code[:2] + k for k in zone if k != code[2]],
            ("“%s”输为 %s（%s，识别码 %s）" % (ch, code.upper(), SHAPES[shape], code[2].upper()),
             "%s is typed %s (%s, last-stroke key %s)"
             % (ch, code.upper(), SHAPES_EN[shape], code[2].upper())))

    write(links)


def literal(text):
    if not text:
        return "nullptr"
#Adjacent literals keep a hex escape from running into a following
#letter or digit.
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


def strings(items):
    return "{" + ", ".join('"%s"' % k for k in items) + "}"


TEST = {"equals": "kEquals", "contains": "kContains", "starts": "kStartsWith"}


def write(links):
    print("// Generated by tools/tipgen/wubi_tips.py from the Wubi 86 code table and")
    print("// the stroke table; run it again instead of editing the rows by hand.")
    print("// The shape-code rows of the coding tips, link by link: the test and")
    print("// its keys, the hint, and the character and code the hint names")
    print("// (tests/engine/display/WubiTips_test.cpp checks them against the")
    print("// shipped dictionaries).")
    print('#include "engine/internal/WubiTipRules.h"')
    print()
    print("// clang-format off")
    print("namespace wubitips {")
    print()
    for i, rows in enumerate(links):
        print("const TipRow kLink%d[] = {" % (i + 1))
        for r in rows:
            print("    // " + r.hint)
            print("    // " + r.hint_en)
            print("    {TipTest::%s, %s, %s, %d, %s, %s, %s, %s, %s, %s, \"%s\", %s},"
                  % (TEST[r.test], strings(r.keys), strings(r.exceptions), r.more_than,
                     "'%s'" % r.not_after if r.not_after else "0", literal(r.not_start),
                     literal(r.hint), literal(r.also_found),
                     literal(r.also_line), literal(r.ch), r.code, literal(r.hint_en)))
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
