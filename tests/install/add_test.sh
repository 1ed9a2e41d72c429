#!/usr/bin/env bash
# "velmorin add" and "velmorin list" through the installed launcher: cmake --install into a
# temporary prefix, then texts in every encoding the command reads, the characters it maps,
# the punctuation, and each of its refusals, in a play folder under a temporary XDG_DATA_HOME.
# usage: add_test.sh BUILD_DIR SOURCE_DIR VERSION [CMAKE]
set -euo pipefail
build=$1
source=$2
version=$3
cmake=${4:-cmake}

. "$(dirname "$0")/common.sh"
installprefix

export XDG_DATA_HOME="$work/xdg" HOME="$work/home" LC_ALL=C.UTF-8
play="$XDG_DATA_HOME/velmorin"
mkdir -p "$work/in" "$HOME"
cd "$work/in"

# run STATUS COMMAND...: runs the launcher with its output in $work/out and $work/err and
# checks its status.
run() {
    local want=$1 status=0
    shift
    "$prefix/bin/velmorin" "$@" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq "$want" ] || fail "velmorin $*: status $status, not $want: $(cat "$work/err")"
}
said() {  # said FILE TEXT: FILE has a line that is TEXT
    grep -qxF -- "$2" "$work/$1" || fail "no line '$2' in $1 but: $(cat "$work/$1")"
}
gb() { iconv -f UTF-8 -t GB2312; }
characters() { echo $(($(LC_ALL=C tr -cd '\240-\377' <"$1" | wc -c) / 2)); }  # as the game counts

# ---- every encoding: a shipped text written in each comes back byte for byte ---------------------
sample="$source/data/一杯清茶.qv"
for encoding in UTF-8 UTF-8-BOM UTF-16 UTF-16BE-BOM GB2312 GBK GB18030; do
    case "$encoding" in
        UTF-8-BOM) { printf '\xEF\xBB\xBF'; iconv -f GB2312 -t UTF-8 "$sample"; } >"$encoding.txt" ;;
        UTF-16BE-BOM) { printf '\xFE\xFF'; iconv -f GB2312 -t UTF-16BE "$sample"; } >"$encoding.txt" ;;
        *) iconv -f GB2312 -t "$encoding" "$sample" >"$encoding.txt" ;;
    esac
    run 0 add "$encoding.txt"
    cmp -s "$play/$encoding.qv" "$sample" || fail "$encoding: the text differs from the shipped one"
done
run 0 add GB2312.txt --name 国标 --from gbk
said out "added 国标: $(characters "$sample") characters, read as GB2312"
run 0 add UTF-16.txt --name 十六 --from utf-16
said out "added 十六: $(characters "$sample") characters, read as UTF-16LE"
run 65 add GBK.txt --name 错 --from utf-8
said err "velmorin: GBK.txt: line 1, column 1: byte CEh is not UTF-8"
run 64 add GBK.txt --from big5
[ ! -e "$play/错.qv" ] || fail "a text made from a file it could not read"

# ---- mapped characters and punctuation, in one text -------------------------------------------
filler=$(for _ in $(seq 12); do printf 春眠不觉晓处处闻啼鸟; done)  # one screen, 120 characters
{
    printf '  \t　　甲·乙—丙⸺丁⸻戊〜己¢£¥¯｢｣､｡･\n\n'
    printf '他说:"你好,世界!"对吗?(是的);好的...\x27行\x27 3.14 Node.js 1,000 12:30 ~\r\n'
    printf '%s\n' "$filler"
} >marks.txt
{
    printf '甲・乙―丙――丁―――戊～己￠￡￥￣「」、。・\n'
    printf '他说：“你好，世界！”对吗？（是的）；好的……‘行’ 3.14 Node.js 1,000 12:30 ～\n'
    printf '%s\n' "$filler"
} | gb >"$work/marks.qv"
run 0 add marks.txt
cmp -s "$play/marks.qv" "$work/marks.qv" || fail "marks: $(iconv -f GB2312 -t UTF-8 "$play/marks.qv" | head -n 2)"
said out "  21 half-width letters, digits and signs are kept as they are: the game skips them (--fullwidth makes them full-width)"
{
    printf 'Node.js 3.14 #1\n%s\n' "$filler"
} >latin.txt
printf 'Ｎｏｄｅ．ｊｓ ３．１４ ＃１\n%s\n' "$filler" | gb >"$work/latin.qv"
run 0 add latin.txt --fullwidth
cmp -s "$play/latin.qv" "$work/latin.qv" || fail "--fullwidth: $(iconv -f GB2312 -t UTF-8 "$play/latin.qv" | head -n 1)"

# ---- characters GB2312 does not have -----------------------------------------------------------
printf '%s\n\n　　繁體龍\n😀\n' "$filler" >traditional.txt
run 65 add traditional.txt
said err "velmorin: traditional.txt: line 3, column 4: 體 (U+9AD4) is not in GB2312"
said err "velmorin: traditional.txt: line 3, column 5: 龍 (U+9F8D) is not in GB2312"
said err "velmorin: traditional.txt: line 4, column 1: 😀 (U+1F600) is not in GB2312"
said err "velmorin: traditional.txt: 3 characters are not in GB2312"
[ ! -e "$play/traditional.qv" ] || fail "a text made with characters GB2312 does not have"
run 0 add traditional.txt --skip
said out "  3 characters GB2312 does not have were dropped"
printf '%s\n繁\n' "$filler" | gb >"$work/traditional.qv"
cmp -s "$play/traditional.qv" "$work/traditional.qv" || fail "--skip: $(iconv -f GB2312 -t UTF-8 "$play/traditional.qv")"

# ---- too little text, a binary file, a file that is not there ----------------------------------
printf '%s\n' "${filler:0:119}" >short.txt
run 65 add short.txt
said err "velmorin: short.txt: only 119 characters of Chinese text: one screen of the test needs 120"
head -c 4096 "$prefix/bin/velmorin-text" >program.bin
run 65 add program.bin
said err "velmorin: program.bin: not a text file (byte 7Fh at offset 0)"
{
    printf '%s\n' "$filler"
    printf '\377\377\n'
} >undetected.txt
run 65 add undetected.txt
said err "velmorin: undetected.txt: nothing added (--from names its encoding)"
[ ! -e "$play/undetected.qv" ] || fail "a text made from a file of no encoding it knows"
run 66 add missing.txt
said err "velmorin: cannot read missing.txt: No such file or directory"
run 66 add "$work/in"
said err "velmorin: cannot read $work/in: it is a folder"
for refused in short program missing in; do
    [ ! -e "$play/$refused.qv" ] || fail "a text made from the refused $refused"
done

# ---- an existing name, and names that could leave the play folder ------------------------------
cp "$play/marks.qv" "$work/kept.qv"
run 73 add latin.txt --name marks
said err "velmorin: latin.txt: there is a text marks already (--force replaces it, --name gives another name)"
cmp -s "$play/marks.qv" "$work/kept.qv" || fail "an existing text changed without --force"
run 0 add latin.txt --name marks --force --fullwidth
cmp -s "$play/marks.qv" "$work/latin.qv" || fail "--force did not replace the text"
# A text that is a link is replaced by a file; what it pointed to stays.
echo "outside" >"$work/outside"
ln -s "$work/outside" "$play/link.qv"
run 73 add latin.txt --name link
run 0 add latin.txt --name link --force
[ "$(cat "$work/outside")" = outside ] || fail "--force wrote through a link"
[ -f "$play/link.qv" ] && [ ! -L "$play/link.qv" ] || fail "--force left the link"
for name in ../up a/b .hidden "" "a..b" "$(printf 'a\tb')" 龍; do
    run 64 add latin.txt --name "$name"
    grep -q "^velmorin: latin.txt: cannot name the text: " "$work/err" || fail "name '$name': $(cat "$work/err")"
done
cp latin.txt .dotted.txt
run 64 add .dotted.txt
said err "velmorin: .dotted.txt: cannot name the text: the name begins with a dot (--name gives it another)"
[ ! -e "$XDG_DATA_HOME/up.qv" ] && [ ! -e "$work/up.qv" ] || fail "a name left the play folder"

# Several files: each on its own, the status of the first that failed.
run 65 add short.txt latin.txt --force
said out "added latin: 120 characters, read as UTF-8"
run 64 add latin.txt marks.txt --name both

# A write that fails leaves neither the text nor its temporary file.
run 0 list
bash -c 'trap "" XFSZ; ulimit -f 1; exec "$@"' limited "$prefix/bin/velmorin" add UTF-8.txt --name full \
    >"$work/out" 2>"$work/err" && fail "a write past the file size limit succeeded"
said err "velmorin: cannot write full into the play folder $play: File too large"
[ ! -e "$play/full.qv" ] || fail "a failed write left the text"
[ -z "$(find "$play" -name '.*')" ] || fail "temporary files left: $(find "$play" -name '.*')"

# ---- list ---------------------------------------------------------------------------------------
first=$(cd "$source/data" && ls ./*.qv | head -n 1)
first=${first#./}
printf '\xc4\xe3\xba\xc3\n' >>"$play/$first"
run 0 list
shipped=$(ls "$source"/data/*.qv | wc -l)
own=$(cd "$play" && ls ./*.qv | wc -l)
own=$((own - shipped))
said out "$(printf '%10s  %-8s  %s' characters kind text)"
said out "$(printf '%10d  %-8s  %s' "$(characters "$sample")" own GB2312)"
said out "$(printf '%10d  %-8s  %s' 120 own latin)"
said out "$(printf '%10d  %-8s  %s' "$(characters "$play/$first")" changed "${first%.qv}")"
second=$(cd "$source/data" && ls ./*.qv | sed -n 2p)
second=${second#./}
said out "$(printf '%10d  %-8s  %s' "$(characters "$source/data/$second")" shipped "${second%.qv}")"
said out "$((shipped + own)) texts in $play: $shipped shipped (1 changed), $own of your own"

# ---- versions -----------------------------------------------------------------------------------
run 0 --version
said out "velmorin $version"
for program in velmorin-text velmorin-hz velmorin-uc; do
    [ -x "$prefix/bin/$program" ] || continue
    [ "$("$prefix/bin/$program" --version)" = "$program $version" ] || fail "$program --version"
done
run 0 add --help
grep -q -- "--fullwidth" "$work/out" || fail "add --help does not name --fullwidth"

finish "velmorin add and list"
