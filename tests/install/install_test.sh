#!/bin/sh
# An installation into a temporary prefix (with a space in its name): every
# file in its place, and the installed eep, started from another directory
# by its path, through PATH and through a symbolic link, runs --version and
# finds its help files beside itself. With the bin folder read-only, as in
# /usr/local/bin, the settings go to ~/.config/eep instead.
#
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR VERSION
set -eu

cmake=$1
build=$2
source=$3
version=$4

work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
prefix="$work/pre fix"

fail() {
    echo "install_test: $*" >&2
    exit 1
}

env -u DESTDIR "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }

for file in bin/eep bin/pgm6sim bin/QELMR358.HLP bin/HYPE.HLP \
    share/man/man1/eep.1 share/man/man1/pgm6sim.1 share/doc/eep/README.md share/doc/eep/SAMPLE.TXT; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done
for program in eep pgm6sim; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
done
for pair in share/QELMR358.HLP:bin/QELMR358.HLP share/HYPE.HLP:bin/HYPE.HLP docs/eep.1:share/man/man1/eep.1 \
    share/SAMPLE.TXT:share/doc/eep/SAMPLE.TXT; do
    cmp -s "$source/${pair%%:*}" "$prefix/${pair#*:}" || fail "${pair#*:} differs from ${pair%%:*}"
done

# Nothing from the build tree or the caller's settings may help the copy.
mkdir "$work/elsewhere" "$work/home"
ln -s "$prefix/bin/eep" "$work/elsewhere/eep-link"
cd "$work/elsewhere"
unset EEP_HOME XDG_CONFIG_HOME EEP_TRACE
HOME="$work/home"
export HOME

# The path on the "Files:" line of `eep --help` ($1) labelled $2; labels
# take 14 columns after two spaces.
files_line() {
    printf '%s\n' "$1" | awk -v label="$(printf '  %-14s' "$2")" 'index($0, label) == 1 { print substr($0, 17) }'
}

check_copy() {
    how=$1
    shift
    out=$("$@" --version) || fail "$how: --version failed"
    [ "$out" = "eep $version (QM-358)" ] || fail "$how: --version printed '$out'"
    help=$("$@" --help) || fail "$how: --help failed"
    [ "$(files_line "$help" 'help')" = "$prefix/bin/QELMR358.HLP" ] ||
        fail "$how: help file is '$(files_line "$help" 'help')'"
    [ "$(files_line "$help" 'help on help')" = "$prefix/bin/HYPE.HLP" ] ||
        fail "$how: help on help is '$(files_line "$help" 'help on help')'"
}

check_copy "by path" "$prefix/bin/eep"
check_copy "through PATH" env PATH="$prefix/bin:/usr/bin:/bin" eep
check_copy "through a link" ./eep-link

# A writable bin folder keeps the settings (a DOS-style install); a
# read-only one sends them home. root writes anywhere, so only the first
# holds for it.
help=$("$prefix/bin/eep" --help)
[ "$(files_line "$help" 'settings')" = "$prefix/bin/EEP.CFG" ] ||
    fail "settings in a writable bin: '$(files_line "$help" 'settings')'"
if [ "$(id -u)" != 0 ]; then
    chmod a-w "$prefix/bin"
    help=$("$prefix/bin/eep" --help)
    [ "$(files_line "$help" 'settings')" = "$HOME/.config/eep/EEP.CFG" ] ||
        fail "settings in a read-only bin: '$(files_line "$help" 'settings')'"
fi
echo "install_test: installed copy in '$prefix' works"
