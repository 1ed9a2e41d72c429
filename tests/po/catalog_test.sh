#!/usr/bin/env bash
# The Chinese catalog against the sources: every message of the programs is in po/zh_CN.po,
# translated and not fuzzy, with the same printf arguments (msgfmt --check-format); and the
# built programs speak Chinese under LANGUAGE=zh_CN, English under LC_ALL=C.
# usage: catalog_test.sh SOURCE BUILD_DIR
set -euo pipefail
source=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

bash "$source/po/makepot.sh" "$work/velmorin.pot" 2>/dev/null
msgmerge --quiet --no-fuzzy-matching -o "$work/merged.po" "$source/po/zh_CN.po" "$work/velmorin.pot"
untranslated=$(msgattrib --untranslated --no-obsolete "$work/merged.po" | grep -c '^msgid ' || true)
[ "$untranslated" -le 1 ] || fail "messages without a zh_CN translation: $(msgattrib --untranslated --no-obsolete "$work/merged.po" | grep '^msgid ' | tail -n +2)"
fuzzy=$(msgattrib --only-fuzzy --no-obsolete "$work/merged.po" | grep -c '^msgid ' || true)
[ "$fuzzy" -eq 0 ] || fail "fuzzy translations in zh_CN.po"
msgfmt --check-format -o /dev/null "$source/po/zh_CN.po" || fail "a translation's format differs from its message's"
cmp -s <(grep -v '^"POT-Creation' "$work/velmorin.pot") <(grep -v '^"POT-Creation' "$source/po/velmorin.pot") ||
    fail "po/velmorin.pot is stale (cmake --build BUILD --target pot)"

text=$build/textimport/velmorin-text
printf 'a\001b' >"$work/binary.txt"
# LANG of an absent locale leaves glibc in C; LANGUAGE over C.UTF-8 is what works everywhere.
cases=(
  "zh|list --folder $work/none|无法读取游戏文件夹"
  "zh|history --all --csv --folder $work|一次只能用一个"
  "zh|list --bogus --folder $work|没有 --bogus 这个选项"
  "zh|--help|用法：velmorin add"
  "zh|add $work/binary.txt --folder $work|binary.txt: 不是文本文件（偏移 1 处是字节 01h）"
  "en|list --folder $work/none|cannot read the play folder"
  "en|history --all --csv --folder $work|go one at a time"
  "en|--help|usage: velmorin add"
  "en|add $work/binary.txt --folder $work|binary.txt: not a text file (byte 01h at offset 1)"
)
for c in "${cases[@]}"; do
    IFS='|' read -r lang args want <<<"$c"
    # shellcheck disable=SC2086
    if [ "$lang" = zh ]; then
        said=$(LANGUAGE=zh_CN LC_ALL=C.UTF-8 "$text" $args 2>&1 || true)
    else
        said=$(LANGUAGE=zh_CN LC_ALL=C "$text" $args 2>&1 || true)
    fi
    case "$said" in *"$want"*) ;; *) fail "$lang velmorin-text $args said: $said" ;; esac
done
# The input method's reason, in the window program's --check line without the bar's opening.
game=$build/host/sdl/velmorin-hz
if [ -x "$game" ]; then
    said=$(LANGUAGE=zh_CN LC_ALL=C.UTF-8 "$game" --ime-data="$work/none" --check=ime || true)
    [ "$said" = "输入法: 无法启动：数据文件夹 $work/none 里没有 datafiles.txt" ] || fail "zh velmorin-hz --check=ime said: $said"
    said=$(LANGUAGE=zh_CN LC_ALL=C "$game" --ime-data="$work/none" --check=ime || true)
    [ "$said" = "input method: cannot start: its data folder $work/none has no datafiles.txt" ] ||
        fail "en velmorin-hz --check=ime said: $said"
fi
echo "catalog: ok"
