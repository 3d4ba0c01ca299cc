#!/usr/bin/env bash
# Runs the real binary headless: the test-mode script must print its lines and exit 0,
# and a game without its asset file must say so and exit 1.
set -u
game="$1"
assets="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

cp "$game" "$work/Quelvarin"
cp "$assets/Quelvarin.dat" "$assets/Quelvarin.fm" "$work/"
(cd "$work" && QUELV_TEST_SHOTS=1 ./Quelvarin --test) > "$work/out.txt"
code=$?
cat "$work/out.txt"
[ "$code" -eq 0 ] || { echo "test mode exited $code"; exit 1; }
for i in 0 1 2; do
  grep -Eq "^Radio $i [0-9]+ samples [0-9]+\.[0-9]{3} average$" "$work/out.txt" || { echo "no radio line $i"; exit 1; }
done
expected="Frame 0 stage 0 help 0 size 1280x720
Frame 1 stage 1 help 0 size 960x540
Frame 2 stage 1 help 0 size 960x540
Frame 3 stage 2 help 0 size 960x540
Frame 4 stage 2 help 1 size 960x540"
[ "$(grep '^Frame' "$work/out.txt")" = "$expected" ] || { echo "frame lines differ"; exit 1; }
for i in 0 1 2 3 4; do
  [ -s "$work/native$i.ppm" ] || { echo "no screenshot $i"; exit 1; }
done
[ "$(head -c 15 "$work/native0.ppm")" = "$(printf 'P6\n1280 720\n255')" ] || { echo "bad screenshot header"; exit 1; }

rm "$work/Quelvarin.dat"
out=$(cd / && "$work/Quelvarin" --test)
code=$?
[ "$code" -eq 1 ] || { echo "missing asset file: exit $code"; exit 1; }
[ "$out" = "Keep Quelvarin.dat beside Quelvarin." ] || { echo "missing asset file: printed '$out'"; exit 1; }
echo "program test mode: ok"
