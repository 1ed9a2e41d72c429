#!/usr/bin/env bash
# Regenerates the reference screens from the current build into BUILD_DIR/screens, one folder
# per suite, and says which differ from tests/data/screens; with --yes it copies those into
# tests/data/screens. Look at each changed image before committing it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/regen yes=no
for arg in "$@"; do
    case "$arg" in
        --yes) yes=yes ;;
        -*) echo "usage: $0 [BUILD_DIR] [--yes]" >&2; exit 2 ;;
        *) build=$arg ;;
    esac
done
cmake -S . -B "$build" -DVELMORIN_SDL=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -rf "$build/screens"
(cd "$build" && VELMORIN_REGEN_SCREENS=1 ctest -j "$(nproc)" --output-on-failure)

# A name two suites both draw must be the same picture in both; otherwise it needs a name
# per build (NAME-uc, NAME-hz).
declare -A from=()
changed=() apart=()
for png in "$build"/screens/*/*.png; do
    [[ -e "$png" ]] || continue
    name=$(basename "$png")
    if [[ -n "${from[$name]:-}" ]]; then
        cmp -s "$png" "${from[$name]}" || apart+=("$name")
        [[ -e "${png%.png}.unchanged" ]] || changed+=("$name")
        continue
    fi
    from[$name]=$png
    [[ -e "${png%.png}.unchanged" ]] || changed+=("$name")
done
if ((${#apart[@]})); then
    printf 'Drawn differently by the two builds, so each needs a screen per build:\n' >&2
    printf '  %s\n' $(printf '%s\n' "${apart[@]}" | sort -u) >&2
    exit 1
fi
mapfile -t changed < <(printf '%s\n' "${changed[@]}" | sed '/^$/d' | sort -u)
for reference in tests/data/screens/*.png; do
    [[ -n "${from[$(basename "$reference")]:-}" ]] || echo "No test draws $reference any more."
done
if ((${#changed[@]} == 0)); then
    echo "Every reference screen is what the build draws."
    exit 0
fi
for name in "${changed[@]}"; do
    [[ -e "tests/data/screens/$name" ]] && what=changed || what=new
    echo "$what: tests/data/screens/$name (now ${from[$name]})"
done
if [[ "$yes" != yes ]]; then
    echo "Nothing copied: look at the images above, then run again with --yes to copy them."
    exit 0
fi
for name in "${changed[@]}"; do cp "${from[$name]}" "tests/data/screens/$name"; done
echo "Copied into tests/data/screens. Review what changed before committing:"
git status --short -- tests/data/screens
