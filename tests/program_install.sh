#!/usr/bin/env bash
# Installs the game into a staging folder, as `make install DESTDIR=...` does, and checks what a
# desktop and a player get: every file in its place, the desktop entry, AppStream data and manual
# page pass their validators, the installed game passes its self-check from another folder, and
# `make uninstall` leaves the folder as it was.
set -u
cmake="$1"
build="$2"
install_tree="$(dirname "$0")/../dist/install-tree"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() { echo "install: $*"; exit 1; }

# what a machine has before: the empty games folder of base-files, another program's entry
mkdir -p "$stage/root/usr/local/games" "$stage/root/usr/local/share/applications"
echo "[Desktop Entry]" > "$stage/root/usr/local/share/applications/other.desktop"
tree_of() { (cd "$stage/root" && find . -printf '%M %p %l\n' | LC_ALL=C sort); }
before=$(tree_of)

PATH="$(dirname "$cmake"):$PATH" "$install_tree" install "$build" /usr/local "$stage/root" > "$stage/install.log" 2>&1 ||
  { cat "$stage/install.log"; fail "make install failed"; }
prefix="$stage/root/usr/local"
id=org.quelvarin.quelvarin
icon_sizes="16 24 32 48 64 128 256"

expected="games/quelvarin
lib/games/quelvarin/Quelvarin.dat
lib/games/quelvarin/Quelvarin.fm
lib/games/quelvarin/quelvarin
share/applications/$id.desktop
share/applications/other.desktop
share/doc/quelvarin-data/changelog.gz
share/doc/quelvarin-data/copyright
share/doc/quelvarin/changelog.gz
share/doc/quelvarin/copyright
share/games/quelvarin/Quelvarin.dat
share/games/quelvarin/Quelvarin.fm"
for n in $icon_sizes; do
  expected+=$'\n'"share/icons/hicolor/${n}x${n}/apps/quelvarin.png"
done
expected+=$'\n'"share/man/man6/quelvarin.6.gz"$'\n'"share/metainfo/$id.metainfo.xml"
found=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
[ "$found" = "$(LC_ALL=C sort <<<"$expected")" ] || { echo "$found"; fail "installed files differ"; }
[ -z "$(find "$stage/root" -mindepth 1 -maxdepth 1 ! -name usr)" ] || fail "files outside the prefix"

[ "$(readlink "$prefix/games/quelvarin")" = ../lib/games/quelvarin/quelvarin ] || fail "games/quelvarin is not the link"
[ -x "$prefix/lib/games/quelvarin/quelvarin" ] || fail "the program is not executable"
for name in Quelvarin.dat Quelvarin.fm; do
  [ "$(readlink "$prefix/lib/games/quelvarin/$name")" = "../../../share/games/quelvarin/$name" ] ||
    fail "lib/games/quelvarin/$name is not the link to the data"
  [ -f "$prefix/share/games/quelvarin/$name" ] && [ ! -L "$prefix/share/games/quelvarin/$name" ] ||
    fail "share/games/quelvarin/$name is not a file"
done
cmp -s "$prefix/share/games/quelvarin/Quelvarin.dat" "$build/Quelvarin.dat" || fail "the installed Quelvarin.dat differs"
# bookworm's own C library and start files carry no CET notes, so nothing linked here can
hardening-check --nocfprotection "$prefix/lib/games/quelvarin/quelvarin" > "$stage/hardening.log" ||
  { cat "$stage/hardening.log"; fail "hardening-check fails on the installed game"; }
for n in $icon_sizes; do
  file "$prefix/share/icons/hicolor/${n}x${n}/apps/quelvarin.png" | grep -q "PNG image data, $n x $n, 8-bit/color RGBA" ||
    fail "icon $n is not a $n x $n RGBA PNG"
done

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry does not validate"
grep -qx 'Categories=Game;SportsGame;' "$prefix/share/applications/$id.desktop" || fail "desktop categories"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$id.metainfo.xml" > "$stage/appstream.log" 2>&1 ||
  { cat "$stage/appstream.log"; fail "AppStream data does not validate"; }
grep -q '^E:\|^W:' "$stage/appstream.log" && { cat "$stage/appstream.log"; fail "AppStream warnings"; }

man="$prefix/share/man/man6/quelvarin.6.gz"
[ "$(od -An -tx1 -j4 -N4 "$man" | tr -d ' ')" = 00000000 ] || fail "the manual page's gzip carries a time stamp"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "$warnings"; fail "the manual page has warnings"; }
text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$man" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS "GAME CONTROLLER" FILES ENVIRONMENT "EXIT STATUS"; do
  grep -qx "$section" <<<"$text" || fail "the manual page has no $section"
done

# the installed game, started through its link from a folder of its own
version=$("$prefix/games/quelvarin" --version) || fail "--version failed"
release=$(grep -o '<release version="[^"]*"' "$prefix/share/metainfo/$id.metainfo.xml" | cut -d'"' -f2)
[ "$version" = "Quelvarin $release" ] || fail "--version says '$version', the AppStream release $release"
mkdir "$stage/elsewhere"
out=$(cd "$stage/elsewhere" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$prefix/games/quelvarin" --test)
code=$?
[ "$code" -eq 0 ] || { echo "$out"; fail "the installed game's --test exited $code"; }
[ "$(grep -c '^Frame' <<<"$out")" -eq 5 ] || fail "the installed game printed no five frames"
# uninstall removes every file and folder that install made, and nothing that was there before
PATH="$(dirname "$cmake"):$PATH" "$install_tree" uninstall "$build" /usr/local "$stage/root" > "$stage/uninstall.log" 2>&1 ||
  { cat "$stage/uninstall.log"; fail "make uninstall failed"; }
after=$(tree_of)
[ "$after" = "$before" ] || { diff <(echo "$before") <(echo "$after"); fail "uninstall did not leave the folder as it was"; }
echo "program install: ok"
