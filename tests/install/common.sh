# What the tests of the installed tree share, sourced once $build and $cmake are set: the
# checks, a work folder removed at the end (read-only folders in it too), and the installation
# into a prefix with a blank and Chinese in it, which every path must survive.
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
prefix="$work/安装 prefix"

# cmake --install of $build into $prefix; the test cannot go on without it.
installprefix() {
    "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" ||
        { cat "$work/install.log" >&2; echo "FAIL: cmake --install" >&2; exit 1; }
}
