#!/usr/bin/env bash
# Runs the real binary headless: the test-mode script must print its lines and exit 0; a game
# without a readable asset file (missing, or a pipe in its place) must say so and exit 1; and
# the radio self-check must exit as its rules say for missing, short, silent and long files.
set -u
game="$1"
assets="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

cp "$game" "$work/Quelvarin"
cp "$assets/Quelvarin.dat" "$assets/Quelvarin.fm" "$work/"
# links under the screenshot names are replaced, never written through
echo keep > "$work/kept.txt"
ln -s kept.txt "$work/native0.ppm"
ln -s "$work/made.txt" "$work/native1.ppm"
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
[ "$(cat "$work/kept.txt")" = keep ] || { echo "a screenshot was written through a link"; exit 1; }
[ ! -e "$work/made.txt" ] || { echo "a screenshot was created through a link"; exit 1; }
for i in 0 1; do
  [ ! -L "$work/native$i.ppm" ] || { echo "screenshot $i is still a link"; exit 1; }
done

# Runs test mode in $work, giving up after a minute (a hang is a failure); sets code and out.
run_test_mode() {
  out=$(cd "$work" && timeout 60 ./Quelvarin --test)
  code=$?
}

# Radio self-check: the radio file is rebuilt from pieces of the baked one for each case.
mv "$work/Quelvarin.fm" "$work/baked.fm"
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
music() { tail -c +5 "$work/baked.fm" | head -c "$1"; } # the first track's samples
silence() { head -c "$1" /dev/zero | tr '\0' '\200'; }
track() { printf "$(le32 "$2")"; "$1" "$2"; }
minute=1440000
radio_lines() { printf '%s\n' "$out" | grep '^Radio' | sed -E 's/ [0-9]+\.[0-9]{3} average$//'; }
check_radio() { # what, expected exit, expected radio lines (average left out)
  [ "$code" -eq "$2" ] || { echo "radio, $1: exit $code, expected $2"; exit 1; }
  [ "$(radio_lines)" = "$3" ] || { echo "radio, $1: printed"; printf '%s\n' "$out"; exit 1; }
  if [ "$2" -ne 0 ] && [ "$out" != "$(printf '%s\n' "$out" | grep '^Radio')" ]; then
    echo "radio, $1: more than the self-check lines"; exit 1
  fi
}
run_test_mode
check_radio "no radio file" 8 ""
{ track music $((minute - 1)); track music $minute; track music $minute; } > "$work/Quelvarin.fm"
run_test_mode
check_radio "first track a sample short of a minute" 8 ""
{ track music $minute; track silence $minute; track music $minute; } > "$work/Quelvarin.fm"
run_test_mode
check_radio "silent second track" 8 "Radio 0 $minute samples"
{ track music $minute; track music $((minute + 1)); track music $minute; track music 5000; head -c 777 /dev/zero; } > "$work/Quelvarin.fm"
run_test_mode
check_radio "extra bytes after the third track" 0 "Radio 0 $minute samples
Radio 1 $((minute + 1)) samples
Radio 2 $minute samples"

# A pipe in place of a data file is a file that cannot be read: the radio is as missing, the
# asset file gives the message. Opening either must not wait for a writer.
rm "$work/Quelvarin.fm"
mkfifo "$work/Quelvarin.fm"
run_test_mode
check_radio "a pipe for the radio file" 8 ""
rm "$work/Quelvarin.fm"
mv "$work/Quelvarin.dat" "$work/baked.dat"
mkfifo "$work/Quelvarin.dat"
run_test_mode
[ "$code" -eq 1 ] || { echo "a pipe for the asset file: exit $code"; exit 1; }
[ "$out" = "Keep Quelvarin.dat beside Quelvarin." ] || { echo "a pipe for the asset file: printed '$out'"; exit 1; }
rm "$work/Quelvarin.dat"

# A mesh of the right length with a number that is not one in its first vertex (position x,
# normal y) is refused like any bad file; with finite numbers, however odd, the game runs its
# frames. The radio is back, so that nothing else stops the run first.
cp "$work/baked.fm" "$work/Quelvarin.fm"
while read -r what offset bytes expected <&3; do
  cp "$work/baked.dat" "$work/Quelvarin.dat"
  printf "$bytes" | dd of="$work/Quelvarin.dat" bs=1 seek=$((32549116 + 8 + offset)) conv=notrunc status=none
  run_test_mode
  if [ "$expected" = refused ]; then
    [ "$code" -eq 1 ] || { echo "$what: exit $code"; exit 1; }
    [ "$out" = "Keep Quelvarin.dat beside Quelvarin." ] || { echo "$what: printed '$out'"; exit 1; }
  else
    [ "$code" -eq 0 ] || { echo "$what: exit $code"; printf '%s\n' "$out"; exit 1; }
  fi
done 3<<'CASES'
NaN-position 0 \x00\x00\xc0\x7f refused
infinite-normal 16 \x00\x00\x80\x7f refused
minus-infinite-position 0 \x00\x00\x80\xff refused
position-1e30 0 \xca\xf2\x49\x71 drawn
position-minus-1e30 4 \xca\xf2\x49\xf1 drawn
zero-normal 12 \x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00 drawn
CASES
rm "$work/Quelvarin.dat"

out=$(cd / && "$work/Quelvarin" --test)
code=$?
[ "$code" -eq 1 ] || { echo "missing asset file: exit $code"; exit 1; }
[ "$out" = "Keep Quelvarin.dat beside Quelvarin." ] || { echo "missing asset file: printed '$out'"; exit 1; }
echo "program test mode: ok"
