#!/usr/bin/env bash
# The Debian package on a fresh Debian, as a new player gets it: a root made by mmdebstrap from
# this machine's Debian sources, the package installed there with apt-get, then, as a player
# without root rights, velmorin --check (its input method line from the engine's own
# candidates), velmorin --ime on SDL's dummy driver, which must start with the method on and
# run until ended, and --check once more without librime and Unifont, which it must name, in
# English and in Chinese, as the game's reason for its input method off is. The root is removed
# afterwards. Skipped, in one line, where this machine cannot make such a root.
# usage: freshroot_test.sh DEB
set -euo pipefail
self=$(readlink -f "$0")

# ---- in the root, as mmdebstrap's customize hook (ROOT WORK) -------------------------------------
# mmdebstrap has mounted what a root needs. The verdict and the times go into WORK; the hook
# itself always succeeds, so that mmdebstrap takes its mounts down as usual.
if [ "${1:-}" = --inside ]; then
    root=$2 work=$3
    . "$(dirname "$self")/checks.sh"
    (
        start=$(date +%s)
        cp "$work/velmorin.deb" "$root/tmp/velmorin.deb"
        # With Debian's own setting for recommends, which mmdebstrap turns off while its hooks
        # run (its 00mmdebstrap).
        if ! chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
            -o APT::Install-Recommends=true /tmp/velmorin.deb >"$work/apt" 2>&1; then
            fail "apt-get install: $(tail -n 20 "$work/apt")"
            finish "in a fresh Debian root"
        fi
        echo "installed=$(($(date +%s) - start))" >>"$work/times"

        # A player: a home of their own, no root rights, no name in the root's passwd.
        mkdir -p "$root/home/player"
        chown 1000:1000 "$root/home/player"
        player() {  # player OUT ERR ENV... COMMAND...: the status, as a player ran it
            local out=$1 err=$2 status=0
            shift 2
            chroot --userspec=1000:1000 "$root" env -i HOME=/home/player PATH=/usr/bin:/bin \
                LANG=C.UTF-8 "$@" >"$out" 2>"$err" || status=$?
            return "$status"
        }

        status=0
        player "$work/check" "$work/check.err" velmorin --check || status=$?
        [ "$status" -eq 0 ] || fail "velmorin --check: status $status: $(cat "$work/check" "$work/check.err")"
        # Every part works; without a display that line says so and is no failure.
        grep -v "^ok  " "$work/check" | grep -qv "^-    display: none here" &&
            fail "velmorin --check has a part that is not ok: $(cat "$work/check")"
        grep -q "^ok   input method: 拼音 gives 的" "$work/check" ||
            fail "velmorin --check got no candidates from the input method: $(cat "$work/check")"
        [ "$(wc -l <"$work/check")" -eq 8 ] || fail "velmorin --check: not one line a part: $(cat "$work/check")"

        status=0
        player "$work/check" "$work/check.err" SDL_VIDEODRIVER=dummy velmorin --check || status=$?
        [ "$status" -eq 0 ] && grep -q "^ok   display: the game's window opens through SDL's dummy driver$" "$work/check" ||
            fail "velmorin --check on the dummy driver: status $status: $(cat "$work/check" "$work/check.err")"

        # The game with the method on runs until it is ended, and says nothing.
        status=0
        player "$work/game" "$work/game.err" SDL_VIDEODRIVER=dummy timeout 6 velmorin --ime || status=$?
        [ "$status" -eq 124 ] || fail "velmorin --ime ended by itself, status $status: $(cat "$work/game.err")"
        [ ! -s "$work/game.err" ] || fail "velmorin --ime said: $(cat "$work/game.err")"
        play="$root/home/player/.local/share/velmorin"
        [ "$(cat "$play/ime.cfg" 2>/dev/null)" = "$(printf 'on=yes\nschema=pinyin')" ] ||
            fail "velmorin --ime did not keep the method on: $(cat "$play/ime.cfg" 2>&1)"
        # librime made its learning database: the engine ran.
        [ -d "$play/ime/pinyin_simp.userdb" ] || fail "velmorin --ime: librime wrote nothing in $play/ime"

        # Without librime and Unifont the check names both and fails, with the input method
        # not tried.
        chroot "$root" dpkg --remove --force-depends librime1 unifont >"$work/apt" 2>&1 ||
            fail "dpkg --remove librime1 unifont: $(cat "$work/apt")"
        status=0
        player "$work/check" "$work/check.err" velmorin --check || status=$?
        [ "$status" -eq 69 ] || fail "velmorin --check without librime: status $status, not 69"
        grep -q "^FAIL librime: cannot load it: librime.so.1: " "$work/check" &&
            grep -q "^-    input method: not checked without librime$" "$work/check" &&
            grep -q "^FAIL Unifont: there is no /usr/share/unifont/unifont.hex, " "$work/check" ||
            fail "velmorin --check without librime and Unifont said: $(cat "$work/check")"

        # The same in Chinese, where the player's language is, and in English under LC_ALL=C:
        # the launcher's and the window program's check lines, the input method's reason from
        # the game and velmorin-text's count of the texts.
        status=0
        player "$work/check" "$work/check.err" LANGUAGE=zh_CN velmorin --check || status=$?
        [ "$status" -eq 69 ] && grep -q "^FAIL librime: 无法加载：librime.so.1: .*（在 librime1 软件包里）$" "$work/check" &&
            grep -q "^-    输入法: 没有 librime，未检查$" "$work/check" &&
            grep -q "^ok   自带数据: .* 个文件齐全，在 /usr/share/velmorin$" "$work/check" ||
            fail "velmorin --check in Chinese: status $status: $(cat "$work/check")"
        for language in zh en; do
            if [ "$language" = zh ]; then
                locale=C.UTF-8 reason="velmorin: 输入法不可用：无法加载 librime：librime.so.1: "
            else
                locale=C reason="velmorin: input method off: cannot load librime: librime.so.1: "
            fi
            status=0
            player "$work/game" "$work/game.err" SDL_VIDEODRIVER=dummy LANGUAGE=zh_CN LC_ALL=$locale \
                timeout 3 velmorin --ime || status=$?
            [ "$status" -eq 124 ] && [ "$(wc -l <"$work/game.err")" -eq 1 ] && grep -qF "$reason" "$work/game.err" ||
                fail "velmorin --ime without librime ($language): status $status: $(cat "$work/game.err")"
        done
        n=$(find "$root/usr/share/velmorin" -maxdepth 1 -name '*.qv' | wc -l)
        folder=/home/player/.local/share/velmorin
        player "$work/list" "$work/list.err" LANGUAGE=zh_CN velmorin list || fail "velmorin list: $(cat "$work/list.err")"
        [ "$(tail -n 1 "$work/list")" = "$folder 里共有 $n 篇文章：自带 $n 篇（改过 0 篇），自己的 0 篇" ] ||
            fail "velmorin list in Chinese: $(cat "$work/list")"
        player "$work/list" "$work/list.err" LANGUAGE=zh_CN LC_ALL=C velmorin list || fail "velmorin list: $(cat "$work/list.err")"
        [ "$(tail -n 1 "$work/list")" = "$n texts in $folder: $n shipped (0 changed), 0 of your own" ] ||
            fail "velmorin list under LC_ALL=C: $(cat "$work/list")"
        echo "checked=$(($(date +%s) - start))" >>"$work/times"
        finish "in a fresh Debian root"
    ) >"$work/inside" 2>&1 || true
    exit 0
fi

# ---- outside: the root made, tried and removed ----------------------------------------------------
deb=$(readlink -f "$1")
. "$(dirname "$self")/checks.sh"
skip() {
    echo "in a fresh Debian root: skipped: $1"
    exit 0
}
if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || skip "making a root needs root rights, and there is no sudo"
    exec sudo -n bash "$self" "$@"
fi
command -v mmdebstrap >/dev/null || skip "no mmdebstrap (the Debian package mmdebstrap)"
unshare --mount --propagation private true 2>/dev/null || skip "this machine allows no mount namespace"
chroot / true 2>/dev/null || skip "this machine allows no chroot"

# This machine's Debian sources, as apt itself lists them, and its settings for reaching them.
sources=$(apt-get indextargets --format '$(ORIGIN)|$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' |
    sed -n 's/^Debian|/deb /p' | sort -u)
[ -n "$sources" ] || skip "apt has no Debian sources on this machine (apt-get update first)"
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$suite" ] || skip "/etc/os-release names no Debian release"
options=()
eval "$(apt-config shell validuntil Acquire::Check-Valid-Until checkdate Acquire::Check-Date \
    proxy Acquire::http::Proxy)"
[ -z "${validuntil:-}" ] || options+=("--aptopt=Acquire::Check-Valid-Until \"$validuntil\"")
[ -z "${checkdate:-}" ] || options+=("--aptopt=Acquire::Check-Date \"$checkdate\"")
[ -z "${proxy:-}" ] || options+=("--aptopt=Acquire::http::Proxy \"$proxy\"")

work=$(mktemp -d)
# The root's mounts live in a namespace of their own and end with it, so that removing the
# root can never reach into the machine's /dev, /proc or /sys.
trap 'rm -rf --one-file-system "$work"' EXIT
cp "$deb" "$work/velmorin.deb"
began=$(date +%s)
hook="bash $(printf %q "$self") --inside \"\$1\" $(printf %q "$work")"
if ! printf '%s\n' "$sources" | unshare --mount --propagation private \
    mmdebstrap --variant=apt --mode=root "${options[@]}" \
    --customize-hook="echo made=\$((\$(date +%s) - $began)) >>$(printf %q "$work")/times" \
    --customize-hook="$hook" "$suite" "$work/root" - >"$work/mmdebstrap" 2>&1; then
    fail "mmdebstrap: $(tail -n 20 "$work/mmdebstrap")"
    finish "in a fresh Debian root"
fi
if [ -f "$work/inside" ]; then
    grep -q ": all checks passed$" "$work/inside" || failwith "$work/inside"
else
    fail "mmdebstrap never ran the checks in the root: $(tail -n 20 "$work/mmdebstrap")"
fi
. "$work/times" 2>/dev/null || true
rm -rf --one-file-system "$work/root"
total=$(($(date +%s) - began))
finish "in a fresh Debian root" " (root made in ${made:-?} s, the package installed in ${installed:-?} s, checked in $((${checked:-0} - ${installed:-0})) s, ${total} s in all)"
