#!/usr/bin/env bash
# The set-up commands' installer: comments and blank lines of the lists are skipped, installed
# packages are left alone, and a user who is not root is told the one line to run.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# a copy the other user can reach: the tree may lie in root's home
installer=$work/install-packages
cp "$(dirname "$0")/../dist/install-packages" "$installer"
fail() { echo "package lists: $*"; exit 1; }
printf '# a comment\n\nbash  coreutils # installed, with a comment after them\nquelvarin-no-such-package\n' > "$work/a"
printf 'quelvarin-no-such-package-either\n# bash\n' > "$work/b"
printf 'bash\n' > "$work/installed"
chmod 755 "$work"
chmod 644 "$work"/*
chmod 755 "$installer"
# as a user who is not root, also when the tests run as root
as_user() {
  if [ "$(id -u)" = 0 ]; then
    (cd / && setpriv --reuid=65534 --regid=65534 --clear-groups "$@")
  else
    (cd / && "$@")
  fi
}

out=$(as_user "$installer" "$work/a" "$work/b" 2>&1)
code=$?
[ "$code" -eq 1 ] || { echo "$out"; fail "missing packages: exit $code, not 1"; }
expected="Missing Debian packages. Run:
  sudo apt-get install -y --no-install-recommends quelvarin-no-such-package quelvarin-no-such-package-either"
[ "$out" = "$expected" ] || fail "printed: $out"

out=$(as_user "$installer" "$work/installed" 2>&1)
code=$?
[ "$code" -eq 0 ] && [ -z "$out" ] || fail "nothing missing: exit $code, printed: $out"
echo "package lists: ok"
