#!/usr/bin/env bash
# program_package.sh BUILD [SECOND_BUILD]: makes the two .debs in BUILD (cpack) and checks them as
# Debian would: lintian at every level, the files of each package, the game's dependency on its
# exact data, Debian's hardening in the packaged program. With SECOND_BUILD it builds the same
# sources again from nothing in that folder (another path) and requires byte-identical .debs.
set -euo pipefail
build=$(cd "$1" && pwd)
second=${2:-}
source=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "package: $*"; exit 1; }

make_debs() { # BUILD: the game's .deb and the data's, named on stdout in that order
  rm -f "$1"/quelvarin_*.deb "$1"/quelvarin-data_*.deb
  (cd "$1" && cpack -G DEB > cpack.log 2>&1) || { cat "$1/cpack.log"; fail "cpack failed in $1"; }
  ls "$1"/quelvarin_*_*.deb
  ls "$1"/quelvarin-data_*_all.deb
}
mapfile -t debs < <(make_debs "$build")
[ ${#debs[@]} -eq 2 ] || fail "expected two .debs, found: ${debs[*]}"
game_deb=${debs[0]} data_deb=${debs[1]}
version=$(dpkg-deb -f "$game_deb" Version)

# lintian, with its one override shipped in the package (the program in its own folder)
lintian -I -E --pedantic --show-overrides --fail-on error,warning,info,pedantic "$game_deb" "$data_deb" \
  2> >(grep -v 'running with root privileges' >&2) || fail "lintian finds fault with the packages"

[ "$(dpkg-deb -f "$data_deb" Architecture)" = all ] || fail "quelvarin-data is not Architecture: all"
[ "$(dpkg-deb -f "$game_deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "quelvarin's architecture"
depends=$(dpkg-deb -f "$game_deb" Depends)
grep -q "quelvarin-data (= $version)" <<<"$depends" || fail "quelvarin does not depend on quelvarin-data (= $version): $depends"
grep -q "libsdl2-2.0-0" <<<"$depends" || fail "quelvarin does not depend on libsdl2: $depends"

contents() { dpkg-deb -c "$1" | awk '{ print substr($1, 1, 1), $6, $7, $8 }' | sed 's| *$||; s|^\(.\) \./|\1 /|'; }
data_files=$(contents "$data_deb" | grep -v '^d')
expected_data="- /usr/share/doc/quelvarin-data/changelog.gz
- /usr/share/doc/quelvarin-data/copyright
- /usr/share/games/quelvarin/Quelvarin.dat
- /usr/share/games/quelvarin/Quelvarin.fm"
[ "$data_files" = "$expected_data" ] || { echo "$data_files"; fail "quelvarin-data holds other files"; }
game_files=$(contents "$game_deb" | grep -v '^d')
expected_game="l /usr/games/quelvarin -> ../lib/games/quelvarin/quelvarin
l /usr/lib/games/quelvarin/Quelvarin.dat -> ../../../share/games/quelvarin/Quelvarin.dat
l /usr/lib/games/quelvarin/Quelvarin.fm -> ../../../share/games/quelvarin/Quelvarin.fm
- /usr/lib/games/quelvarin/quelvarin
- /usr/share/applications/org.quelvarin.quelvarin.desktop
- /usr/share/doc/quelvarin/changelog.gz
- /usr/share/doc/quelvarin/copyright"
for n in 128 16 24 256 32 48 64; do
  expected_game+=$'\n'"- /usr/share/icons/hicolor/${n}x${n}/apps/quelvarin.png"
done
expected_game+="
- /usr/share/lintian/overrides/quelvarin
- /usr/share/man/man6/quelvarin.6.gz
- /usr/share/metainfo/org.quelvarin.quelvarin.metainfo.xml"
[ "$game_files" = "$expected_game" ] || { diff <(echo "$expected_game") <(echo "$game_files"); fail "quelvarin holds other files"; }

# the packaged program, as installed: both packages unpacked into one tree
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$game_deb" "$tree"
dpkg-deb -x "$data_deb" "$tree"
# bookworm's own C library and start files carry no CET notes, so nothing linked here can
hardening-check --nocfprotection "$tree/usr/lib/games/quelvarin/quelvarin" || fail "hardening-check fails"
[ -f "$tree/usr/lib/games/quelvarin/Quelvarin.dat" ] || fail "the data link in the game's folder leads nowhere"
out=$(cd "$tree" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$tree/usr/games/quelvarin" --test) ||
  { echo "$out"; fail "the packaged game's --test failed"; }

if [ -n "$second" ]; then
  # the same files in another folder, built from nothing
  rm -rf "$second"
  mkdir -p "$second/src"
  (cd "$source" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) |
    tar -C "$second/src" -xf -
  cmake -S "$second/src" -B "$second/build" -DCMAKE_BUILD_TYPE=Release > "$second/configure.log" 2>&1 ||
    { cat "$second/configure.log"; fail "configuring the second build failed"; }
  cmake --build "$second/build" -j "${JOBS:-$(nproc)}" --target quelvarin assets manual > "$second/build.log" 2>&1 ||
    { tail -n 40 "$second/build.log"; fail "the second build failed"; }
  mapfile -t again < <(make_debs "$second/build")
  for i in 0 1; do
    cmp "${debs[i]}" "${again[i]}" || fail "$(basename "${debs[i]}") differs between two builds of the same sources"
  done
  rm -rf "$second"
  echo "package: two builds give the same $(basename "$game_deb") and $(basename "$data_deb")"
fi
echo "package: ok"
