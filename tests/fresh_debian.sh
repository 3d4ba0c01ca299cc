#!/usr/bin/env bash
# A new player's machine: a minimal Debian 12 (debootstrap --variant=minbase, nothing added) with a
# clone of this repository's HEAD. As root there, the README's play command must build the game and
# keep it running in its frame loop for 20 s under SDL's dummy drivers, and then, from a clean tree,
# its test command must install the rest and pass every test. Last, the AppStream data built there
# must validate on a minimal Debian 13 too, whose validator is stricter.
#
# Run as root on a Debian machine with debootstrap and git. Each base system is made once from the
# mirror apt uses here and kept as a tarball in QUELV_FRESH_CACHE (/var/cache/quelvarin-fresh), with
# the .debs the runs download (linked into the apt cache of each new system, and back); every run
# unpacks fresh copies into a folder of its own under /var/tmp and removes it at the end, so runs
# may overlap. The logs stay in QUELV_FRESH_LOGS (build-fresh/ beside this repository's build/).
set -euo pipefail

# all of it is read before it runs, so editing this file cannot upset a run in progress
main() {
repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${QUELV_FRESH_CACHE:-/var/cache/quelvarin-fresh}
logs=${QUELV_FRESH_LOGS:-$repo/build-fresh}
suite=bookworm
next_suite=trixie
play_seconds=20
started=$SECONDS

[ "$(id -u)" = 0 ] || fail "needs root (debootstrap, chroot and mounts)"
for tool in debootstrap git chroot mount umount findmnt flock tar; do
  command -v "$tool" > /dev/null || fail "$tool is missing (./check installs it)"
done
commit=$(git -C "$repo" rev-parse HEAD) || fail "$repo is not a git repository"
[ -z "$(git -C "$repo" status --porcelain --untracked-files=no)" ] ||
  say "note: uncommitted changes are not tested, only commit ${commit:0:12}"
mirror=$(mirror_from_apt | head -n 1 || true)
[ -n "$mirror" ] || fail "no apt source for $suite found in /etc/apt/sources.list{,.d}"

mkdir -p "$cache/apt-archives" "$logs"
rm -f "$logs"/*.log

work=$(mktemp -d /var/tmp/quelvarin-fresh.XXXXXX)
mounts=()
systems=()
trap cleanup EXIT
trap 'echo "fresh: interrupted"; exit 130' INT
trap 'echo "fresh: stopped by a signal"; exit 143' TERM HUP

base_system "$suite"
root=$work/root
new_system "$root" "$base"
git clone --quiet --no-checkout "$repo" "$root/root/quelvarin"
git -C "$root/root/quelvarin" -c advice.detachedHead=false checkout --quiet "$commit"
say "cloned ${commit:0:12} into a fresh $suite"

# The play command from nothing: it installs the play list, builds and starts the game.
in_root "$root" bash -c 'cd /root/quelvarin && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./play' \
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
sleep 5
read -r switches0 ticks0 < <(stat_of "$game") || { tail_log "$logs/play.log"; fail "the game exited within 5 s"; }
sleep $((play_seconds - 5))
read -r switches1 ticks1 < <(stat_of "$game") ||
  { tail_log "$logs/play.log"; fail "the game exited within $play_seconds s"; }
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
if ! in_root "$root" bash -c 'cd /root/quelvarin && ./check' > "$logs/check.log" 2>&1 < /dev/null; then
  tail_log "$logs/check.log" 120
  fail "./check failed on the fresh system"
fi
grep -E 'tests passed|fuzz: no crash|^package: |^browser tests: |passed, [0-9]+ failed' "$logs/check.log" | sed 's/^/fresh: | /'
say "./play and ./check pass on a fresh $suite"

# The AppStream data of that build on the next Debian, with its own validator.
metainfo=$root/root/quelvarin/build/dist/org.quelvarin.quelvarin.metainfo.xml
[ -f "$metainfo" ] || fail "the build left no AppStream data"
base_system "$next_suite"
next=$work/next
new_system "$next" "$base"
if ! in_root "$next" bash -c 'apt-get update && apt-get install -y --no-install-recommends appstream' \
  > "$logs/appstream-$next_suite.log" 2>&1 < /dev/null; then
  tail_log "$logs/appstream-$next_suite.log"
  fail "cannot install appstream on $next_suite"
fi
cp "$metainfo" "$next/tmp/"
if ! in_root "$next" appstreamcli validate --no-net --pedantic "/tmp/${metainfo##*/}" > "$logs/appstream.log" 2>&1; then
  tail_log "$logs/appstream.log"
  fail "the AppStream data does not validate on $next_suite"
fi
say "the AppStream data validates on $next_suite ($(in_root "$next" appstreamcli --version | tr -d '\n'))"
say "ok"
}

say() { printf 'fresh: %s (%d s)\n' "$*" $((SECONDS - started)); }
fail() { printf 'fresh: FAILED: %s (%d s)\n' "$*" $((SECONDS - started)); exit 1; }
tail_log() { echo "---- last lines of $1"; tail -n "${2:-60}" "$1" | sed 's/^/| /'; echo "----"; }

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

# base_system SUITE: sets base to the tarball of a minimal SUITE from the mirror, made again when
# the mirror changes or it is a month old; one run at a time makes it.
base_system() {
  base=$cache/$1-minbase-$(printf '%s' "$mirror" | md5sum | cut -c1-8).tar
  exec 9> "$cache/base.lock"
  flock -n 9 || { say "waiting for another run making a base system"; flock 9; }
  make_base "$1"
  exec 9>&-
}
make_base() {
  local made
  if [ -s "$base" ] && [ -z "$(find "$base" -mtime +30)" ]; then
    say "base system $base"
    return
  fi
  say "making the base system from $mirror (debootstrap --variant=minbase $1)"
  made=$(mktemp -d "$cache/debootstrap.XXXXXX")
  if ! debootstrap --variant=minbase "$1" "$made/root" "$mirror" > "$logs/debootstrap-$1.log" 2>&1; then
    tail_log "$logs/debootstrap-$1.log"
    # debootstrap leaves no mount behind on failure, but check before deleting
    findmnt -rn -o TARGET | grep -q "^$made/" || rm -rf "$made"
    fail "debootstrap $1 failed"
  fi
  tar -C "$made/root" --numeric-owner -cf "$base.part" . && mv "$base.part" "$base"
  rm -rf "$made"
  say "base system kept as $base"
}

# new_system DIR TARBALL: a fresh copy of the base system, with what a chroot needs mounted
new_system() {
  mkdir "$1"
  tar -C "$1" --numeric-owner -xf "$2"
  mount_at -t proc proc "$1/proc"
  mount_at -t sysfs sysfs "$1/sys"
  mount_at --bind /dev "$1/dev"
  mount_at --bind /dev/pts "$1/dev/pts"
  mount_at -t tmpfs -o mode=1777,size=2g shm "$1/dev/shm"
  # the packages earlier runs downloaded, linked in: each system has its own apt cache (and its
  # lock), and what it downloads is linked back at the end. Only a saving: a file already there
  # (debootstrap leaves the base system's) or one that cannot be linked is left to apt.
  save_debs "$cache/apt-archives" "$1/var/cache/apt/archives"
  systems+=("$1")
  cp -L /etc/resolv.conf "$1/etc/resolv.conf"
  # the certificate authorities this machine adds for its own network (a proxy's, say), so that the
  # new system reaches the npm registry as this one does: ca-certificates takes them in when it is
  # installed there
  if [ -d /usr/local/share/ca-certificates ]; then
    mkdir -p "$1/usr/local/share/ca-certificates"
    cp -RL /usr/local/share/ca-certificates/. "$1/usr/local/share/ca-certificates/"
  fi
  # a chroot has no init: no package may start a service in it
  printf '#!/bin/sh\nexit 101\n' > "$1/usr/sbin/policy-rc.d"
  chmod 755 "$1/usr/sbin/policy-rc.d"
}

save_debs() { # FROM TO: links (or else copies) the .debs that TO lacks; never fails
  local deb
  for deb in "$1"/*.deb; do
    [ -f "$deb" ] && [ ! -e "$2/${deb##*/}" ] || continue
    ln "$deb" "$2/" 2> /dev/null || cp "$deb" "$2/" 2> /dev/null || true
  done
}

mount_at() { # mount ARGS... TARGET: remembered for the clean-up before it is made
  mounts+=("${@: -1}")
  mount "$@"
}

# in_root DIR COMMAND...: as a root login on that machine, with none of our variables but the
# build's job count
in_root() {
  local dir=$1
  shift
  chroot "$dir" /usr/bin/env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin ${JOBS:+JOBS=$JOBS} "$@"
}

stat_of() { # PID: voluntary context switches and CPU ticks of its main thread
  local switches ticks
  switches=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/task/$1/status" 2> /dev/null) || return 1
  ticks=$(awk '{ print $14 + $15 }' "/proc/$1/task/$1/stat" 2> /dev/null) || return 1
  [ -n "$switches" ] && [ -n "$ticks" ] && echo "$switches $ticks"
}

cleanup() {
  local code=$? pid i
  # whatever still runs inside the new systems (the game, a test's X server) ends with them
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    case "$(readlink "/proc/$pid/root" 2> /dev/null)" in
    "$work"/*) kill -KILL "$pid" 2> /dev/null ;;
    esac
  done
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" 2> /dev/null || umount -l "${mounts[i]}" ||
      echo "fresh: cannot unmount ${mounts[i]}"
  done
  for i in "${systems[@]}"; do
    save_debs "$i/var/cache/apt/archives" "$cache/apt-archives"
  done
  # never delete through a mount that is still there: it could be the host's /dev
  if findmnt -rn -o TARGET | grep -q "^$work/"; then
    echo "fresh: mounts left under $work, not removing it:"
    findmnt -rn -o TARGET | grep "^$work/"
    code=1
  else
    rm -rf "$work"
  fi
  exit "$code"
}

main "$@"
