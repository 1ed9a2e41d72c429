#!/usr/bin/env bash
# The manual pages as installed: velmorin(6) in English and in Chinese, each program's page
# leading to it in the same language, rendered with no warning by man as Debian's man-db runs it
# and by groff -k with all warnings on, with its whatis line, the same sections in both, and
# every option of velmorin --help.
# usage: manual_test.sh BUILD_DIR [CMAKE]
set -euo pipefail
build=$1
cmake=${2:-cmake}
. "$(dirname "$0")/common.sh"
installprefix
man="$prefix/share/man"
version=$("$prefix/bin/velmorin" --version)
version=${version#velmorin }

# render PAGE: the page as man shows it, 80 columns, no highlighting; its warnings in
# $work/warnings (groff's own, as lintian asks for them).
render() {
    (cd "$(dirname "$(dirname "$1")")" &&
        LC_ALL=C.UTF-8 MANWIDTH=80 MAN_KEEP_FORMATTING= man --warnings -E UTF-8 -l -Tutf8 "$1" 2>"$work/warnings" |
        sed 's/.\x08//g')
}

# Each language: its directory, its whatis line, its section headings in order.
languages=(
    "man6|velmorin - Chinese typing test|NAME SYNOPSIS DESCRIPTION OPTIONS COMMANDS FILES EXIT STATUS EXAMPLES"
    "zh_CN/man6|velmorin - 中文打字测试|名称 概要 描述 选项 命令 文件 退出状态 示例"
)
options=$("$prefix/bin/velmorin" --help | grep -oE -- '--[a-z][a-z=-]*' | sort -u)
[ -n "$options" ] || fail "velmorin --help names no option"
for entry in "${languages[@]}"; do
    IFS='|' read -r dir whatis sections <<<"$entry"
    page="$man/$dir/velmorin.6.gz"
    if [ ! -f "$page" ]; then
        fail "no manual page $page"
        continue
    fi
    # Away from its directory, so that man cannot take the language from the path: the page
    # itself must load what its language needs.
    mkdir -p "$work/alone/man6"
    cp "$page" "$work/alone/man6/velmorin.6.gz"
    alone=$(render "$work/alone/man6/velmorin.6.gz")
    [ ! -s "$work/warnings" ] || fail "$dir/velmorin.6: man warns: $(cat "$work/warnings")"
    zcat "$page" | groff -k -Tutf8 -man -ww -z 2>"$work/warnings" || fail "$dir/velmorin.6: groff failed"
    [ ! -s "$work/warnings" ] || fail "$dir/velmorin.6: groff -k -ww warns: $(cat "$work/warnings")"
    text=$(render "$page")
    [ ! -s "$work/warnings" ] || fail "$dir/velmorin.6: man warns where it is installed: $(cat "$work/warnings")"
    [ "$alone" = "$text" ] || fail "$dir/velmorin.6 renders otherwise where it is installed"
    [ "$(lexgrog "$page" 2>&1)" = "$page: \"$whatis\"" ] ||
        fail "$dir/velmorin.6: the whatis line is $(lexgrog "$page" 2>&1), not \"$whatis\""
    got=$(grep -E '^[^ ]' <<<"$text" | sed '1d;$d' | tr '\n' ' ')
    [ "$got" = "$sections " ] || fail "$dir/velmorin.6: the sections are '$got', not '$sections '"
    tail -n 1 <<<"$text" | grep -q "^Velmorin $version " || fail "$dir/velmorin.6: not of version $version"
    for option in $options; do
        grep -qe "$option" <<<"$text" || fail "$dir/velmorin.6 does not tell of $option"
    done
    # A line of Chinese kept whole: no sentence broken by a space, no glyph lost.
    [ "$dir" = man6 ] || grep -q "Velmorin 是一个中文打字测试游戏。选一篇练习文章，" <<<"$text" ||
        fail "$dir/velmorin.6: the description is not rendered as written"
    for program in velmorin-hz velmorin-uc velmorin-text; do
        stub="$man/$dir/$program.6.gz"
        if [ ! -f "$stub" ]; then
            fail "no manual page $stub"
        elif [ "$(render "$stub")" != "$text" ]; then
            fail "$dir/$program.6 does not show $dir/velmorin.6"
        fi
    done
done
finish "the manual pages"
