#!/usr/bin/env bash
# --help and --version answer and exit 0 before anything is loaded: the program runs alone in an
# empty folder (no data files, so a load would exit 1) with no video driver to open a window with.
set -u
game="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$game" "$work/quelvarin"
run() { (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=none ./quelvarin "$@"); }

out=$(run --help)
code=$?
[ "$code" -eq 0 ] || { echo "--help exited $code"; exit 1; }
for word in "Usage: quelvarin" "--test" "--version" "QUELV_TEST_SHOTS" "Space" "Esc" "controller" \
            "Q/E/Z/X/G grab" "Tab coaches" "B slows" "G on the title" "H shows" "F11"; do
  grep -qF -- "$word" <<<"$out" || { echo "--help does not mention $word"; exit 1; }
done

out=$(run --version)
code=$?
[ "$code" -eq 0 ] || { echo "--version exited $code"; exit 1; }
grep -Eqx 'Quelvarin [0-9]+\.[0-9]+\.[0-9]+' <<<"$out" || { echo "--version printed '$out'"; exit 1; }

# a text that cannot be written (a full disk, a closed output) is an error, reported on stderr
for arg in --help --version; do
  for to in /dev/full closed; do
    if [ "$to" = closed ]; then run "$arg" >&- 2>"$work/err"; else run "$arg" >"$to" 2>"$work/err"; fi
    code=$?
    [ "$code" -ne 0 ] || { echo "$arg into $to exited 0"; exit 1; }
    grep -q "write error" "$work/err" || { echo "$arg into $to printed '$(cat "$work/err")' on stderr"; exit 1; }
    rm "$work/err"
  done
done

[ "$(ls "$work")" = quelvarin ] || { echo "files appeared: $(ls "$work")"; exit 1; }
# anything else still starts the game, which here finds no data
run --helpme >/dev/null
code=$?
[ "$code" -eq 1 ] || { echo "an unknown argument exited $code"; exit 1; }
echo "program command line: ok"
