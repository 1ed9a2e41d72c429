#!/usr/bin/env bash
# The Debian package as a player gets it: made by tools/package.sh, checked by lintian (no
# error or warning) and appstreamcli, its Depends against the libraries its programs open
# themselves, then installed with apt-get, run (its version, velmorin --check, add and list, its
# lines in Chinese and in English, a start without a display) and purged, leaving no file behind; and installed on a fresh Debian
# root (freshroot_test.sh). Installing needs root or sudo; without them that half is skipped.
# usage: package_test.sh [BUILD_DIR]
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
# A builder whom nothing names (no VELMORIN_MAINTAINER, DEBFULLNAME and DEBEMAIL, nor git's
# user) gets no package: this test's own then names the test.
maintainer=$(cmake -P "$source/packaging/maintainer.cmake" 2>&1)
if [ -z "$maintainer" ]; then
    export VELMORIN_MAINTAINER="Velmorin package test <velmorin-test@users.noreply.invalid>"
    maintainer=$VELMORIN_MAINTAINER
fi
deb=$(bash "$source/tools/package.sh" "$@" | tail -n 1)
version=$(dpkg-deb -f "$deb" Version)
. "$source/tests/install/checks.sh"

work=$(mktemp -d)
installed=""
sudo=()
# An installed package is purged whatever happens, so that no run leaves it behind.
cleanup() {
    if [ -n "$installed" ]; then
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get purge -y -qq velmorin >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

[ "${deb##*/}" = "velmorin_${version}_$(dpkg --print-architecture).deb" ] || fail "the package is named ${deb##*/}"
dpkg-deb -f "$deb" Depends | grep -q "libsdl2" || fail "Depends has no SDL: $(dpkg-deb -f "$deb" Depends)"
for needed in libcairo2 libpango fonts-wqy-microhei gettext-base; do
    dpkg-deb -f "$deb" Depends | grep -q "$needed" || fail "Depends has no $needed: $(dpkg-deb -f "$deb" Depends)"
done
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] ||
    fail "Maintainer is '$(dpkg-deb -f "$deb" Maintainer)', not the builder's '$maintainer'"
cmp -s "$source/LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the GPL's version 3"
# Who the maintainer is, by what names them first; git's user given through its environment.
nobody=(env -u VELMORIN_MAINTAINER -u DEBFULLNAME -u DEBEMAIL -u NAME -u EMAIL GIT_CONFIG_NOSYSTEM=1
    GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_COUNT=0)
gituser=(GIT_CONFIG_COUNT=2 GIT_CONFIG_KEY_0=user.name GIT_CONFIG_VALUE_0=Gina
    GIT_CONFIG_KEY_1=user.email GIT_CONFIG_VALUE_1=g@user.example)
maintainers=(
    "VELMORIN_MAINTAINER='V M <v@m.example>' DEBFULLNAME=D DEBEMAIL=d@e.example \${gituser[@]}|V M <v@m.example>"
    "DEBFULLNAME='D F' DEBEMAIL=d@f.example NAME=N EMAIL=n@e.example \${gituser[@]}|D F <d@f.example>"
    "DEBEMAIL='D G <d@g.example>'|D G <d@g.example>"
    "NAME=N EMAIL=n@e.example \${gituser[@]}|N <n@e.example>"
    "DEBFULLNAME=D \${gituser[@]}|Gina <g@user.example>"
)
# With none at all only where the checkout's own git settings name no user.
[ -n "$(git -C "$source" config --local user.name 2>/dev/null || true)" ] || maintainers+=("DEBEMAIL=d@e.example|")
for entry in "${maintainers[@]}"; do
    settings=${entry%%|*} want=${entry#*|}
    eval "got=\$(\"\${nobody[@]}\" $settings cmake -P \"\$source/packaging/maintainer.cmake\" 2>&1)"
    [ "$got" = "$want" ] || fail "the maintainer with $settings: '$got', not '$want'"
done

# ---- the package's checks ------------------------------------------------------------------------
# lintian warns when run as root, which CI is; that warning is its own and not the package's.
if ! lintian --fail-on error,warning "$deb" >"$work/lintian" 2>&1; then
    fail "lintian: $(cat "$work/lintian")"
fi
grep -v "running with root privileges" "$work/lintian" || true
mkdir "$work/tree"
dpkg-deb -x "$deb" "$work/tree"

# ---- the libraries the programs open themselves --------------------------------------------------
# Every library a shipped program names (its links and what it opens with dlopen alike) is
# found on this machine, and the package that has it is in Depends. One only looked up where
# another loaded it (RTLD_NOLOAD) may come with the Depends of a package in Depends instead.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null)
depends=" $(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | tr '\n' ' ') "
second=" "
for package in $depends; do
    second+="$({ dpkg-query -W -f='${Depends}, ${Pre-Depends}' "$package" 2>/dev/null || true; } |
        tr ',|' '\n\n' | sed 's/(.*)//; s/ //g; s/:any$//' | tr '\n' ' ') "
done
# The shipped programs' source: all but the tests, the benchmarks and the build's own tools.
shipped=(grep -r --include='*.cpp' --include='*.h' --exclude-dir={.git,build,tests,bench,tools} -E)
noload=$("${shipped[@]}" -ho 'dlopen\("[^"]+", *RTLD_[A-Z_ |]*RTLD_NOLOAD' "$source" |
    sed -E 's/dlopen\("([^"]+)".*/\1/' | sort -u)
dlopens=$("${shipped[@]}" -l '\bdlopen\(' "$source" | wc -l)
opened=0
for program in "$work"/tree/usr/bin/*; do
    readelf -h "$program" >/dev/null 2>&1 || continue  # the launcher is a script
    needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
    for soname in $(strings -a "$program" | grep -E '^lib[A-Za-z0-9_+.-]*\.so(\.[0-9]+)*$' | sort -u); do
        grep -qx "$soname" <<<"$needed" || opened=$((opened + 1))
        owners=$(dpkg -S "*/$multiarch/$soname" 2>/dev/null | sed 's/: .*//; s/:[a-z0-9]*//g; s/,/ /g' | xargs -n 1 | sort -u)
        if [ -z "$owners" ]; then
            fail "${program##*/} names $soname, which no package on this machine has"
            continue
        fi
        for owner in $owners; do
            if [[ "$depends" == *" $owner "* ]]; then
                continue
            elif grep -qx "$soname" <<<"$noload" && [[ "$second" == *" $owner "* ]]; then
                continue
            fi
            fail "${program##*/} opens $soname of the package $owner, which Depends does not name: $(dpkg-deb -f "$deb" Depends)"
        done
    done
done
# The scan sees what the source opens: a program that opens a library names one outside its links.
[ "$dlopens" -eq 0 ] || [ "$opened" -gt 0 ] || fail "the source calls dlopen, yet no shipped program names a library beyond its links"
metainfo=("$work"/tree/usr/share/metainfo/*.metainfo.xml)
if [ -f "${metainfo[0]}" ]; then
    appstreamcli validate --no-net "${metainfo[0]}" >"$work/appstream" 2>&1 ||
        fail "appstreamcli validate: $(cat "$work/appstream")"
    for tag in name summary p; do
        grep -q "<$tag xml:lang=\"zh-CN\">" "${metainfo[0]}" || fail "the metainfo has no Chinese <$tag>"
    done
else
    fail "no AppStream metainfo in share/metainfo"
fi
for file in usr/bin/velmorin usr/bin/velmorin-hz usr/bin/velmorin-uc usr/bin/velmorin-text \
    usr/share/man/man6/velmorin.6.gz usr/share/man/zh_CN/man6/velmorin.6.gz usr/share/applications/velmorin.desktop \
    usr/share/icons/hicolor/64x64/apps/velmorin.png usr/share/velmorin/hzk16; do
    [ -e "$work/tree/$file" ] || fail "the package has no /$file"
done
for page in man6 zh_CN/man6; do
    zcat "$work/tree/usr/share/man/$page/velmorin.6.gz" | grep -q "^\.TH VELMORIN 6 .*Velmorin $version" ||
        fail "the manual page $page/velmorin.6 is not of version $version"
done

# ---- on a fresh Debian ---------------------------------------------------------------------------
# Its one line says how long it took, or why it was skipped.
if bash "$source/tests/install/freshroot_test.sh" "$deb" >"$work/fresh" 2>&1; then
    cat "$work/fresh"
else
    failwith "$work/fresh"
fi

# ---- installed, run, purged ----------------------------------------------------------------------
if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || finish "the Debian package" " (installing skipped: not root, and no sudo)"
    sudo=(sudo -n)
fi
if dpkg-query -W -f='${Status}' velmorin 2>/dev/null | grep -q "install ok installed"; then
    finish "the Debian package" " (installing skipped: velmorin is installed on this machine, and stays as it is)"
fi

# What is on the machine where a package may put files, before and after.
system() { { find /usr /etc /opt /var/games -xdev 2>/dev/null || true; } | sort; }
system >"$work/before"

installed=yes
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "$deb" \
    >"$work/apt" 2>&1 || { fail "apt-get install: $(cat "$work/apt")"; finish "the Debian package"; }
[ "$(command -v velmorin)" = /usr/bin/velmorin ] || fail "velmorin is $(command -v velmorin), not /usr/bin/velmorin"

export HOME="$work/home" XDG_DATA_HOME="$work/xdg"
mkdir -p "$HOME"
[ "$(velmorin --version)" = "velmorin $version" ] || fail "velmorin --version: $(velmorin --version)"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER velmorin --check >"$work/check" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "velmorin --check: status $status: $(cat "$work/check")"

iconv -f GB2312 -t UTF-8 /usr/share/velmorin/一杯清茶.qv >"$work/茶.txt"
velmorin add "$work/茶.txt" >"$work/add" 2>&1 || fail "velmorin add: $(cat "$work/add")"
cmp -s "$XDG_DATA_HOME/velmorin/茶.qv" /usr/share/velmorin/一杯清茶.qv || fail "velmorin add made another text"
velmorin list >"$work/list" 2>&1 || fail "velmorin list: $(cat "$work/list")"
grep -q "  own       茶$" "$work/list" || fail "velmorin list does not show the text added: $(cat "$work/list")"
{
    echo "start,name,build,text,seconds,right,wrong,backspaces,speed,accuracy,keys,method,missed"
    echo "2026-07-01 20:15:00,小明,hz,一杯清茶.qv,603,850,7,4,85,98,3087,pinyin,茶/查"
} >"$XDG_DATA_HOME/velmorin/history.csv"
[ "$(velmorin history --last 2>&1)" = "速度 85 字/分 击键 5.12 码长 3.60 回改 4 正确率 98% 用时 10:03 《一杯清茶》 Velmorin" ] ||
    fail "velmorin history --last: $(velmorin history --last 2>&1)"
# Its labels' font comes with the package's dependencies: no word of a missing one.
velmorin history --plot "$work/history.png" >"$work/plot" 2>&1 || fail "velmorin history --plot: $(cat "$work/plot")"
[ "$(cat "$work/plot")" = "drew 1 run into $work/history.png" ] || fail "velmorin history --plot said: $(cat "$work/plot")"

# The player's language: Chinese under LANGUAGE=zh_CN (over C.UTF-8, as this machine may have
# no zh_CN locale) from the launcher, the window program's --check line, velmorin-text and the
# history's report; English where the locale is C, whatever LANGUAGE says.
zh=(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER LANGUAGE=zh_CN LC_ALL=C.UTF-8)
en=(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER LANGUAGE=zh_CN LC_ALL=C)
said=$("${zh[@]}" velmorin --help 2>&1 | head -n 1)
[[ "$said" == "用法：velmorin [--hz | --uc] "* ]] || fail "velmorin --help in Chinese: $said"
said=$("${en[@]}" velmorin --help 2>&1 | head -n 1)
[[ "$said" == "usage: velmorin [--hz | --uc] "* ]] || fail "velmorin --help under LC_ALL=C: $said"
"${zh[@]}" velmorin --check >"$work/check" 2>&1 || fail "velmorin --check in Chinese: $(cat "$work/check")"
grep -qx "ok   程序: velmorin-hz、velmorin-uc 和 velmorin-text $version，在 /usr/bin" "$work/check" &&
    grep -q "^ok   输入法: 拼音 打 de 出 的 " "$work/check" &&
    grep -q "^-    显示: 这里没有图形界面" "$work/check" || fail "velmorin --check in Chinese said: $(cat "$work/check")"
shipped=$(find /usr/share/velmorin -maxdepth 1 -name '*.qv' | wc -l)
said=$("${zh[@]}" velmorin list 2>&1 | tail -n 1)
[ "$said" = "$XDG_DATA_HOME/velmorin 里共有 $((shipped + 1)) 篇文章：自带 $shipped 篇（改过 0 篇），自己的 1 篇" ] ||
    fail "velmorin list in Chinese: $said"
said=$("${en[@]}" velmorin list 2>&1 | tail -n 1)
[ "$said" = "$((shipped + 1)) texts in $XDG_DATA_HOME/velmorin: $shipped shipped (0 changed), 1 of your own" ] ||
    fail "velmorin list under LC_ALL=C: $said"
said=$("${zh[@]}" velmorin history 2>&1 | sed -n '1p; $p' | tr '\n' '|')
[ "$said" = "共 1 次成绩：|1 篇文章，共 1 次测试，练习了 10:03，打了 857 字（对 850 字）|" ] ||
    fail "velmorin history in Chinese: $said"

status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 velmorin >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 69 ] || fail "a start without a display: status $status, not 69"
[ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "^velmorin: cannot open a window: " "$work/err" ||
    fail "a start without a display said: $(cat "$work/err")"

DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get purge -y -qq velmorin >"$work/apt" 2>&1 ||
    fail "apt-get purge: $(cat "$work/apt")"
installed=""
system >"$work/after"
# The caches that the triggers of other packages rebuild are theirs, not the package's.
comm -3 "$work/before" "$work/after" | grep -vE '/(icon-theme|mimeinfo)\.cache$' >"$work/left" || true
[ ! -s "$work/left" ] || fail "the machine differs after the purge: $(cat "$work/left")"
finish "the Debian package"
