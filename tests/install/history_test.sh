#!/usr/bin/env bash
# "velmorin history" and "velmorin add --weak" through the installed launcher: cmake --install
# into a temporary prefix, then a fixture history in a play folder under a temporary
# XDG_DATA_HOME: its table, the line to share, CSV as it was, the damaged lines named, the
# pictures, special files in the history's place that must never hang the command, and the
# practice text of the characters missed most.
# usage: history_test.sh BUILD_DIR SOURCE_DIR [CMAKE]
set -euo pipefail
build=$1
source=$2
cmake=${3:-cmake}

. "$(dirname "$0")/common.sh"
installprefix

export XDG_DATA_HOME="$work/xdg" HOME="$work/home" LC_ALL=C.UTF-8 COLUMNS=80
unset LANGUAGE  # English but where a case asks for Chinese
play="$XDG_DATA_HOME/velmorin"
history="$play/history.csv"
mkdir -p "$HOME"
cd "$work"

# run STATUS COMMAND...: the launcher with its output in $work/out and $work/err, within a
# time limit that a hanging read would run into.
run() {
    local want=$1 status=0
    shift
    timeout 20 "$prefix/bin/velmorin" "$@" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -ne 124 ] || fail "velmorin $*: still running after 20 seconds"
    [ "$status" -eq "$want" ] || fail "velmorin $*: status $status, not $want: $(cat "$work/err")"
}
said() {  # said FILE TEXT: FILE has a line that is TEXT
    grep -qxF -- "$2" "$work/$1" || fail "no line '$2' in $1 but: $(cat "$work/$1")"
}
characters() { echo $(($(LC_ALL=C tr -cd '\240-\377' <"$1" | wc -c) / 2)); }  # as the game counts

# ---- no history yet ------------------------------------------------------------------------------
run 0 history
said out "no runs yet in the play folder $play: it has no history (the game writes history.csv there after each test)"
run 66 history --last
run 66 history --plot "$work/none.png"
[ ! -e "$work/none.png" ] || fail "a picture of no runs"

# ---- a fixture history: a name with a comma, keys unknown, a damaged line, CRLF ------------------
header=start,name,build,text,seconds,right,wrong,backspaces,speed,accuracy,keys,method,missed
{
    echo "$header"
    echo "2026-06-30 19:02:11,小明,hz,修表老人.qv,300,250,4,9,50,98,1021,pinyin,表/标 钟/中 针/真 老/了"
    echo "2026-06-30 19:40:00,\"Li, Ming\",uc,一杯清茶.qv,600,580,3,12,58,99,,wubi,茶/查 缸/  水//"
    echo "2026-07-01 08:00:00,小明,hz,一杯清茶.qv,abc,1,0,0,50,98,,pinyin,"
    printf '2026-07-01 20:15:00,小明,hz,一杯清茶.qv,603,850,7,4,85,98,3087,desktop,茶/查 水/谁\r\n'
    echo "2026-07-02 21:00:00,小明,hz,古镇漫步.qv,60,61,2,0,61,97,203,browser,镇/真 步/不"
} >"$history"
run 0 history
said err "velmorin: $history, line 4 skipped: seconds is \"abc\", not a whole number"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "more than the damaged line said: $(cat "$work/err")"
cat >"$work/table" <<'EOF'
4 runs:
started           text       time  字/分  正确率  击键  码长  回改
2026-06-30 19:02  修表老人   5:00     50     98%  3.40  4.02     9
2026-06-30 19:40  一杯清茶  10:00     58     99%     -     -    12
2026-07-01 20:15  一杯清茶  10:03     85     98%  5.12  3.60     4
2026-07-02 21:00  古镇漫步   1:00     61     97%  3.38  3.22     0

the best run of each text:
started           text       time  字/分  正确率  击键  码长  回改
2026-07-01 20:15  一杯清茶  10:03     85     98%  5.12  3.60     4
2026-07-02 21:00  古镇漫步   1:00     61     97%  3.38  3.22     0
2026-06-30 19:02  修表老人   5:00     50     98%  3.40  4.02     9

4 runs of 3 texts, 26:03 of practice, 1757 characters typed (1741 right)
EOF
diff "$work/table" "$work/out" >"$work/diff" || fail "the table differs: $(cat "$work/diff")"
COLUMNS=40 run 0 history
said out "started      text      字/分  正确率"
said out "06-30 19:40  一杯清茶     58     99%"

# aligned FILE: every table in FILE has its columns where its headings are, counted in terminal
# columns (East Asian wide characters two): the first two from the left, the figures from the
# right. Unicode's own widths, not the wcwidth the command pads by.
aligned() {
    python3 - "$1" <<'PY' || fail "a table of $1 is not aligned: $(cat "$1")"
import re, sys, unicodedata
def width(s):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in s)
def cells(line):  # (first column, column after it) of each cell; cells part at two spaces
    return [(width(line[:m.start()]), width(line[:m.end()])) for m in re.finditer(r"\S+(?: \S+)*", line)]
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
tables = 0
for at, line in enumerate(lines):
    if "字/分" not in line:
        continue
    tables += 1
    heads = cells(line)
    rows = 0
    for row in lines[at + 1:]:
        if not row:
            break
        rows += 1
        got = cells(row)
        if len(got) != len(heads):
            sys.exit("not one cell a heading: " + row)
        for i, (head, cell) in enumerate(zip(heads, got)):
            if (i < 2 and cell[0] != head[0]) or (i >= 2 and cell[1] != head[1]):
                sys.exit("a cell out of its column: " + row)
    if rows == 0:
        sys.exit("a table without rows")
if tables != 2:
    sys.exit("%d tables, not 2" % tables)
PY
}
aligned "$work/out"

# In Chinese: the headings, the totals and the skipped line translated, and the columns still
# in line under the wider headings.
for width in 80 40; do
    LANGUAGE=zh_CN COLUMNS=$width run 0 history
    said out "共 4 次成绩："
    said out "每篇文章的最好成绩："
    said out "3 篇文章，共 4 次测试，练习了 26:03，打了 1757 字（对 1741 字）"
    said err "velmorin: $history 第 4 行已跳过：seconds 是“abc”，不是非负整数"
    grep -q "^开始时间 .* 文章 " "$work/out" || fail "the Chinese headings at $width columns: $(cat "$work/out")"
    aligned "$work/out"
done
LANGUAGE=zh_CN run 0 history --all
said out "2026-07-02 21:00  古镇漫步   1:00     61     97%  3.38  3.22     0"
LANGUAGE=zh_CN run 0 history --plot "$work/图 2.png"
said out "已把 4 次成绩画成图：$work/图 2.png"

run 0 history --last
said out "速度 61 字/分 击键 3.38 码长 3.22 回改 0 正确率 97% 用时 1:00 《古镇漫步》 Velmorin"
run 0 history --last --text 一杯清茶
said out "速度 85 字/分 击键 5.12 码长 3.60 回改 4 正确率 98% 用时 10:03 《一杯清茶》 Velmorin"
run 0 history --text 一杯清茶.qv --all
said out "2 runs:"

# CSV as the game writes it: the same lines but the damaged one, the CRLF line with LF.
run 0 history --csv
sed '4d; s/\r$//' "$history" >"$work/expected.csv"
cmp -s "$work/out" "$work/expected.csv" || fail "--csv: $(diff "$work/expected.csv" "$work/out")"
cp "$work/out" "$work/again.csv"
cp "$work/again.csv" "$history"
run 0 history --csv
cmp -s "$work/out" "$work/again.csv" || fail "--csv of its own output differs"

# ---- pictures ------------------------------------------------------------------------------------
run 0 history --plot "$work/图 1.png"
said out "drew 4 runs into $work/图 1.png"
[ "$(head -c 8 "$work/图 1.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "--plot .png wrote no PNG"
run 0 history --plot "$work/p.SVG" --text 一杯清茶
said out "drew 2 runs into $work/p.SVG"
grep -q "<svg" "$work/p.SVG" || fail "--plot .svg wrote no SVG"
run 64 history --plot "$work/p.gif"
said err "velmorin: --plot $work/p.gif: the picture's name must end in .png or .svg"
run 66 history --plot "$work/q.png" --text 没有
said out "no runs of 没有 in the history $history"
run 73 history --plot "$work/no folder/p.png"
run 64 history --csv --last

# ---- the practice text of the weak characters ----------------------------------------------------
# missed LIST: one run's missed field, each character typed as x.
missed() { local out="" c; for c in "$@"; do out+="${out:+ }$c/x"; done; echo "$out"; }
few=(茶 缸 爷 饺 蜂 星 港 镇 钟 渔 站 骑 脚 灯 雪 湖 桥 碗 夜)
{
    echo "$header"
    for i in 1 2 3; do
        echo "2026-07-0$i 20:00:00,小明,hz,一杯清茶.qv,600,500,19,0,50,96,,pinyin,$(missed "${few[@]}")"
    done
} >"$history"
run 65 add --weak
said err "velmorin: --weak: 19 different characters missed in the last 3 runs, and a text of them needs 20: nothing added (a few more tests will give them)"
LANGUAGE=zh_CN run 65 add --weak
said err "velmorin: --weak: 最近 3 次测试里只打错了 19 个不同的字，要 20 个才能生成文章，未添加（再多测几次就够了）"
[ ! -e "$play/weak.qv" ] || fail "--weak wrote a text with 19 characters missed"
# The 20th, and the first ones missed more often.
echo "2026-07-04 20:00:00,小明,hz,一杯清茶.qv,600,500,5,0,50,99,,pinyin,$(missed 窗 茶 茶 茶 缸)" >>"$history"
run 0 add --weak
said out "added weak: $(characters "$play/weak.qv") characters, for the 20 characters missed in the last 4 runs"
grep -q "^  the most missed, times missed/times in the text: 茶 6/[0-9]*, 缸 4/[0-9]*, " "$work/out" ||
    fail "--weak report: $(cat "$work/out")"
[ "$(characters "$play/weak.qv")" -ge 3000 ] || fail "weak.qv has $(characters "$play/weak.qv") characters"
iconv -f GB2312 -t UTF-8 "$play/weak.qv" >"$work/weak.txt" || fail "weak.qv is not GB2312"
for c in "${few[@]}" 窗; do
    grep -q "$c" "$work/weak.txt" || fail "weak.qv does not hold $c"
done
LANGUAGE=zh_CN run 0 add --weak --force
said out "已添加 weak：$(characters "$play/weak.qv") 字，针对最近 4 次测试里打错的 20 个字"
grep -q "^  错得最多的字（打错次数/在文章里出现的次数）：茶 6/[0-9]*, 缸 4/" "$work/out" ||
    fail "--weak report in Chinese: $(cat "$work/out")"
run 0 list
grep -q "  own       weak$" "$work/out" || fail "list does not show weak: $(cat "$work/out")"
run 73 add --weak
said err "velmorin: --weak: there is a text weak already (--force replaces it, --name gives another name)"
run 0 add --weak --force
run 0 add --weak --name 弱字
[ -f "$play/弱字.qv" ] || fail "--weak --name wrote no 弱字.qv"
cmp -s "$play/弱字.qv" "$play/weak.qv" || fail "--weak made another text for another name"
run 64 add --weak "$work/weak.txt"
said err "velmorin: --weak makes its text from the history and takes no FILE"

# ---- special files where the history should be: refused at once ---------------------------------
rm -f "$history"
mkfifo "$history"
for command in "history" "history --last" "history --plot $work/fifo.png" "add --weak --name 先进先出"; do
    # shellcheck disable=SC2086
    run 66 $command
    said err "velmorin: cannot read the history $history: it is a FIFO, not an ordinary file"
done
[ ! -e "$work/fifo.png" ] && [ ! -e "$play/先进先出.qv" ] || fail "written from a FIFO"
rm -f "$history"
mkfifo "$work/fifo"
ln -s "$work/fifo" "$history"
run 66 history
said err "velmorin: cannot read the history $history: it is a FIFO, not an ordinary file"
rm -f "$history"
ln -s /dev/zero "$history"
run 66 history
said err "velmorin: cannot read the history $history: it is a device or socket, not an ordinary file"
rm -f "$history"
mkdir "$history"
run 66 history
said err "velmorin: cannot read the history $history: it is a folder"
rmdir "$history"

run 0 history --help
grep -q -- "--plot FILE" "$work/out" || fail "history --help does not name --plot"
run 0 --help
grep -q "velmorin history" "$work/out" || fail "velmorin --help does not name history"

finish "velmorin history and add --weak"
