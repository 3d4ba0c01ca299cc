#!/usr/bin/env bash
# The start without a display or without sound: a plain start that finds no display must say so
# and exit 3 instead of running without a window, unless SDL_VIDEODRIVER asks for a headless
# driver; a sound system that cannot start leaves the game silent with one line on stderr.
set -u
game="$1"
assets="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$game" "$work/Quelvarin"
cp "$assets/Quelvarin.dat" "$assets/Quelvarin.fm" "$work/"
mkdir "$work/runtime" # no Wayland socket in it
no_display() { env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work/runtime" SDL_AUDIODRIVER=dummy "$@"; }
line="no display found: "

# video driver setting ("unset" leaves it out), arguments, expected exit, whether the line is printed
while read -r driver args expected says; do
  if [ "$driver" = unset ]; then set_driver=(-u SDL_VIDEODRIVER); elif [ "$driver" = empty ]; then set_driver=(SDL_VIDEODRIVER=); else set_driver=(SDL_VIDEODRIVER="$driver"); fi
  [ "$args" = - ] && args=
  # a game that runs on without a window would be stopped here
  # (the offscreen driver's graphics library leaves allocations at exit that are not the game's)
  out=$(cd "$work" && no_display env "${set_driver[@]}" ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
        timeout 60 ./Quelvarin $args 2>"$work/err")
  code=$?
  [ "$code" -eq "$expected" ] || { echo "video driver $driver, '$args': exit $code, expected $expected"; cat "$work/err"; exit 1; }
  if [ "$says" = yes ]; then
    [ "$(printf '%s\n' "$out" | grep -c "^$line")" -eq 1 ] || { echo "video driver $driver: printed '$out'"; exit 1; }
  else
    ! grep -q "$line" <<<"$out" || { echo "video driver $driver named on purpose: printed '$out'"; exit 1; }
  fi
done <<'TABLE'
unset --test 3 yes
unset - 3 yes
empty --test 3 yes
dummy --test 0 no
offscreen --test 0 no
TABLE

# audio driver, expected lines on stderr; test mode must still reach its end state
while read -r driver lines; do
  out=$(cd "$work" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER="$driver" PULSE_SERVER=unix:"$work/runtime/none" \
        XDG_RUNTIME_DIR="$work/runtime" timeout 60 ./Quelvarin --test 2>"$work/err")
  code=$?
  [ "$code" -eq 0 ] || { echo "audio driver $driver: exit $code"; cat "$work/err"; exit 1; }
  [ "$(grep -c '^Frame' <<<"$out")" -eq 5 ] || { echo "audio driver $driver: printed '$out'"; exit 1; }
  [ "$(wc -l < "$work/err")" -eq "$lines" ] || { echo "audio driver $driver: stderr"; cat "$work/err"; exit 1; }
  [ "$lines" -eq 0 ] || grep -q "sound" "$work/err" || { echo "audio driver $driver: stderr"; cat "$work/err"; exit 1; }
done <<'TABLE'
dummy 0
nonsense 1
pulseaudio 1
TABLE
echo "program devices: ok"
