#!/usr/bin/env bash
# A new player's machine: a minimal Debian 12 (debootstrap --variant=minbase, nothing added) with a
# clone of this repository's HEAD. As root there, the README's play command must build the game and
# keep it running in its frame loop for 20 s under SDL's dummy drivers, and then, from a clean tree,
# its test command must install the rest and pass every test.
#
# Run as root on a Debian machine with debootstrap and git. The base system is made once from the
# mirror apt uses here and kept as a tarball in QUELV_FRESH_CACHE (/var/cache/quelvarin-fresh), with
# the .debs the runs download (bind-mounted as the apt cache of the new system); every run unpacks
# a fresh copy into a folder of its own under /var/tmp and removes it at the end. The logs stay in
# QUELV_FRESH_LOGS (build-fresh/ beside this repository's build/).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${QUELV_FRESH_CACHE:-/var/cache/quelvarin-fresh}
logs=${QUELV_FRESH_LOGS:-$repo/build-fresh}
suite=bookworm
play_seconds=20
started=$SECONDS

say() { printf 'fresh: %s (%d s)\n' "$*" $((SECONDS - started)); }
fail() { printf 'fresh: FAILED: %s (%d s)\n' "$*" $((SECONDS - started)); exit 1; }
tail_log() { echo "---- last lines of $1"; tail -n "${2:-60}" "$1" | sed 's/^/| /'; echo "----"; }

[ "$(id -u)" = 0 ] || fail "needs root (debootstrap, chroot and mounts)"
for tool in debootstrap git chroot mount umount findmnt flock tar; do
  command -v "$tool" > /dev/null || fail "$tool is missing (./check installs it)"
done
commit=$(git -C "$repo" rev-parse HEAD) || fail "$repo is not a git repository"
[ -z "$(git -C "$repo" status --porcelain --untracked-files=no)" ] ||
  say "note: uncommitted changes are not tested, only commit ${commit:0:12}"

# The first mirror that apt's sources name for the suite: deb822 .sources files, then .list lines.
mirror_from_apt() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v suite="$suite" 'BEGIN { RS = ""; FS = "\n" }
      { deb = 0; has = 0; uri = ""
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^Types:/ && (" " $i " ") ~ /[ \t]deb[ \t]/) deb = 1
          if ($i ~ /^URIs:/) { split($i, u, /[ \t]+/); uri = u[2] }
          if ($i ~ /^Suites:/) { n = split($i, s, /[ \t]+/); for (j = 2; j <= n; j++) if (s[j] == suite) has = 1 }
          if ($i ~ /^Enabled:[ \t]*no/) deb = 0
        }
        if (deb && has && uri != "") print uri }' "$f"
  done
  { cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2> /dev/null || true; } |
    sed -nE "s/^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([a-z+]+:\/\/[^[:space:]]+)[[:space:]]+$suite[[:space:]].*/\2/p"
}
mirror=$(mirror_from_apt | head -n 1 || true)
[ -n "$mirror" ] || fail "no apt source for $suite found in /etc/apt/sources.list{,.d}"

mkdir -p "$cache/apt-archives" "$logs"
rm -f "$logs"/*.log
# one run at a time: the runs share the apt cache
exec 9> "$cache/run.lock"
flock -n 9 || { say "waiting for another run to finish"; flock 9; }

# The base system, made again when the mirror changes or it is a month old.
base=$cache/$suite-minbase-$(printf '%s' "$mirror" | md5sum | cut -c1-8).tar
if [ -s "$base" ] && [ -z "$(find "$base" -mtime +30)" ]; then
  say "base system $base"
else
  say "making the base system from $mirror (debootstrap --variant=minbase $suite)"
  made=$(mktemp -d "$cache/debootstrap.XXXXXX")
  if ! debootstrap --variant=minbase "$suite" "$made/root" "$mirror" > "$logs/debootstrap.log" 2>&1; then
    tail_log "$logs/debootstrap.log"
    # debootstrap mounts nothing it leaves behind on failure, but check before deleting
    findmnt -rn -o TARGET | grep -q "^$made/" || rm -rf "$made"
    fail "debootstrap failed"
  fi
  tar -C "$made/root" --numeric-owner -cf "$base.part" . && mv "$base.part" "$base"
  rm -rf "$made"
  say "base system kept as $base"
fi

work=$(mktemp -d /var/tmp/quelvarin-fresh.XXXXXX)
root=$work/root
mounts=()
cleanup() {
  local code=$? pid i
  # whatever still runs inside the new system (the game, a test's X server) ends with it
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [ "$(readlink "/proc/$pid/root" 2> /dev/null)" = "$root" ] && kill -KILL "$pid" 2> /dev/null
  done
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" 2> /dev/null || umount -l "${mounts[i]}" ||
      echo "fresh: cannot unmount ${mounts[i]}"
  done
  # never delete through a mount that is still there: it could be the host's /dev or the cache
  if findmnt -rn -o TARGET | grep -q "^$work/"; then
    echo "fresh: mounts left under $work, not removing it:"; findmnt -rn -o TARGET | grep "^$work/"
    code=1
  else
    rm -rf "$work"
  fi
  exit "$code"
}
trap cleanup EXIT
trap 'echo "fresh: interrupted"; exit 130' INT
trap 'echo "fresh: stopped by a signal"; exit 143' TERM HUP

mkdir "$root"
tar -C "$root" --numeric-owner -xf "$base"
git clone --quiet --no-checkout "$repo" "$root/root/quelvarin"
git -C "$root/root/quelvarin" -c advice.detachedHead=false checkout --quiet "$commit"
say "cloned ${commit:0:12} into a fresh $suite ($(du -sm "$root" | cut -f1) MB)"
mount_at() { # mount ARGS... TARGET: remembered for the clean-up before it is made
  mounts+=("${@: -1}")
  mount "$@"
}
mount_at -t proc proc "$root/proc"
mount_at -t sysfs sysfs "$root/sys"
mount_at --bind /dev "$root/dev"
mount_at --bind /dev/pts "$root/dev/pts"
mount_at -t tmpfs -o mode=1777,size=2g shm "$root/dev/shm"
mount_at --bind "$cache/apt-archives" "$root/var/cache/apt/archives"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# a chroot has no init: no package may start a service in it
printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"


# as a root login on that machine: no variables of ours but the build's job count
in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin ${JOBS:+JOBS=$JOBS} "$@"
}

# The play command from nothing: it installs the play list, builds and starts the game.
in_root bash -c 'cd /root/quelvarin && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./play' \
  > "$logs/play.log" 2>&1 < /dev/null &
play=$!
game_exe=$root/root/quelvarin/build/quelvarin
game=
deadline=$((SECONDS + 40 * 60))
while kill -0 "$play" 2> /dev/null; do
  ((SECONDS < deadline)) || { tail_log "$logs/play.log"; fail "./play has not started the game after 40 minutes"; }
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    exe=$(readlink "/proc/$pid/exe" 2> /dev/null) || continue
    [ "${exe% (deleted)}" = "$game_exe" ] && game=$pid && break
  done
  [ -n "$game" ] && break
  sleep 1
done
if [ -z "$game" ]; then
  wait "$play" && code=0 || code=$?
  tail_log "$logs/play.log"
  fail "./play exited with $code before the game started"
fi
say "./play built the game and started it (pid $game)"

# Still there after 20 s, and in its loop: each frame either sleeps out its 16 ms or, on a slow
# machine, computes all the time. A game stuck at start-up does neither.
stat_of() { # voluntary context switches and CPU ticks of the game's main thread
  local switches ticks
  switches=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$game/task/$game/status" 2> /dev/null) || return 1
  ticks=$(awk '{ print $14 + $15 }' "/proc/$game/task/$game/stat" 2> /dev/null) || return 1
  [ -n "$switches" ] && [ -n "$ticks" ] && echo "$switches $ticks"
}
sleep 5
read -r switches0 ticks0 < <(stat_of) || { tail_log "$logs/play.log"; fail "the game exited within 5 s"; }
sleep $((play_seconds - 5))
read -r switches1 ticks1 < <(stat_of) || { tail_log "$logs/play.log"; fail "the game exited within $play_seconds s"; }
hz=$(getconf CLK_TCK)
slept=$((switches1 - switches0))
busy=$(((ticks1 - ticks0) * 100 / hz)) # hundredths of a second
say "the game ran $play_seconds s: $slept sleeps and $((busy / 100)).$((busy % 100 / 10)) s of CPU in the last $((play_seconds - 5)) s"
((slept >= 150 || busy >= 300)) || { tail_log "$logs/play.log"; fail "the game is not running its frame loop"; }
# SDL turns the signal into a quit event
kill -TERM "$game"
for _ in $(seq 20); do kill -0 "$game" 2> /dev/null || break; sleep 0.5; done
kill -KILL "$game" 2> /dev/null || true
wait "$play" || true

# The test command from a clean tree: it installs the rest and passes every test.
rm -rf "$root/root/quelvarin/build"
say "./check (log in $logs/check.log)"
if ! in_root bash -c 'cd /root/quelvarin && ./check' > "$logs/check.log" 2>&1 < /dev/null; then
  tail_log "$logs/check.log" 120
  fail "./check failed on the fresh system"
fi
grep -E 'tests passed|fuzz: no crash' "$logs/check.log" | sed 's/^/fresh: | /'
say "ok: ./play and ./check pass on a fresh $suite"
