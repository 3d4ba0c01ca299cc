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
# The installed game's window on a virtual X server, as a dock sees it: its class is the desktop
# entry's id and it carries the icon, 64 x 64 with transparent corners.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$stage/display" > "$stage/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb ${game:-} 2> /dev/null; rm -rf "$stage"' EXIT
for _ in $(seq 300); do [ -s "$stage/display" ] && break; kill -0 $xvfb 2> /dev/null || break; sleep 0.1; done
[ -s "$stage/display" ] || { cat "$stage/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=:$(cat "$stage/display")
(cd "$stage/elsewhere" && WAYLAND_DISPLAY= SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy exec "$prefix/games/quelvarin") \
  > "$stage/game.log" 2>&1 &
game=$!
# class and icon are read from one window id, so a window the renderer makes anew is not half seen
icon=
class=
for _ in $(seq 300); do
  window=$(xwininfo -name Quelvarin 2> /dev/null | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
  if [ -n "$window" ]; then
    icon=$(xprop -id "$window" -notype -f _NET_WM_ICON 32c ' = $0+\n' _NET_WM_ICON 2> /dev/null | grep '= 64, 64,') &&
      class=$(xprop -id "$window" -notype WM_CLASS 2> /dev/null) && [ -n "$class" ] && break
  fi
  kill -0 $game 2> /dev/null || { cat "$stage/game.log"; fail "the game exited under Xvfb"; }
  sleep 0.1
done
[ "$class" = "WM_CLASS = \"$id\", \"$id\"" ] || fail "the window's class is not the desktop entry's: $class"
grep -qx "StartupWMClass=$id" "$prefix/share/applications/$id.desktop" || fail "the desktop entry names no StartupWMClass"
[ -n "$icon" ] || fail "the window has no 64 x 64 icon: $(xprop -name Quelvarin _NET_WM_ICON 2>&1 | head -n 3)"
read -r -a argb <<<"$(sed 's/.*= //; s/,//g' <<<"$icon")"
[ ${#argb[@]} -eq $((2 + 64 * 64)) ] || fail "the window icon holds ${#argb[@]} values, not 2 + 64 x 64"
alpha() { echo $((argb[2 + $2 * 64 + $1] >> 24)); }
[ "$(alpha 0 0)" -lt 40 ] && [ "$(alpha 63 63)" -lt 40 ] || fail "the window icon's corners are not transparent"
[ "$(alpha 32 32)" -eq 255 ] && [ "$(alpha 32 0)" -eq 255 ] || fail "the window icon is not opaque inside"
colours=$(printf '%s\n' "${argb[@]:2}" | sort -u | wc -l)
[ "$colours" -gt 200 ] || fail "the window icon has only $colours colours"
kill $game
wait $game 2> /dev/null
game=

# uninstall removes every file and folder that install made, and nothing that was there before
PATH="$(dirname "$cmake"):$PATH" "$install_tree" uninstall "$build" /usr/local "$stage/root" > "$stage/uninstall.log" 2>&1 ||
  { cat "$stage/uninstall.log"; fail "make uninstall failed"; }
after=$(tree_of)
[ "$after" = "$before" ] || { diff <(echo "$before") <(echo "$after"); fail "uninstall did not leave the folder as it was"; }
echo "program install: ok"
