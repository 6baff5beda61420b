#!/usr/bin/env bash
# scripts/install-deps run with Spanish set, as the app's users have it, over
# an apt-get that answers in the language its environment asks for (its lines
# recorded from a real install of three packages, in both languages): the
# script still says how many packages apt installs, their size, and a line at
# every tenth of the download, unpacking and setting up. And it names each
# package to apt once. Another apt holds the lists' lock at first and the
# dpkg lock while the install starts: the script says once that it waits,
# and waits. With one package missing, its lines say "1 package".
set -euo pipefail
script=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

# Nothing is installed yet, unless ONE_MISSING names the one package that is not.
cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
[ -n "${ONE_MISSING:-}" ] || exit 1
for p in "$@"; do
  case $p in
    -*) ;;
    "$ONE_MISSING") ;;
    *) echo "installed $p" ;;
  esac
done
STUB
# When not run as root.
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
# Messages as gettext picks them: LC_ALL, LC_MESSAGES, LANG, and LANGUAGE
# first unless the locale is C. Another apt holds the lists' lock for the
# first update, and the dpkg lock when the install starts: without a lock
# timeout the install fails at once, with one it waits (as apt does, saying so).
cat >"$work/bin/apt-get" <<STUB
#!/usr/bin/env bash
timeout=
for a in "\$@"; do
  case \$a in DPkg::Lock::Timeout=*) timeout=\${a#*=} ;; esac
done
if [[ " \$* " == *" update "* ]]; then
  echo update >>"$work/updates"
  if [ "\$(wc -l <"$work/updates")" -eq 1 ]; then
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)"
    echo "E: Unable to lock directory /var/lib/apt/lists/"
    exit 100
  fi
  exit 0
fi
while [ "\$1" != install ]; do shift; done
shift
printf '%s\n' "\$@" >"$work/asked"
if [ -z "\$timeout" ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)"
  exit 100
fi
echo "Waiting for cache lock: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)..."
lang=\${LC_ALL:-\${LC_MESSAGES:-\${LANG:-C}}}
case \$lang in
  C | C.* | POSIX) ;;
  *) lang=\${LANGUAGE:-\$lang} ;;
esac
if [ -n "\${ONE_MISSING:-}" ]; then
  printf '%s\n' "0 upgraded, 1 newly installed, 0 to remove and 0 not upgraded." "Need to get 9496 B of archives."
  exit 0
fi
case \$lang in
  es*) cat "$here/apt-install.es.txt" ;;
  *) cat "$here/apt-install.C.txt" ;;
esac
STUB
chmod +x "$work/bin/"*

status=0
env -u LC_ALL -u LC_MESSAGES LANG=es_ES.UTF-8 LANGUAGE=es:en PATH="$work/bin:$PATH" TMPDIR="$work" \
  "$script" >"$work/out" 2>"$work/err" || status=$?
fail() {
  echo "FAIL: $*"
  echo "--- install-deps printed:"
  cat "$work/out" "$work/err"
  exit 1
}
[ "$status" -eq 0 ] || fail "exit status $status"

expected='install-deps: reading the package lists
install-deps: another apt or dpkg holds its lock (often the system'"'"'s own updates); waiting for it to finish, up to 10 min
install-deps: apt installs or upgrades 3 packages: 44.0 kB to download
install-deps: 198 kB of additional disk space will be used.
install-deps: downloaded 1 of 3 packages
install-deps: downloaded 2 of 3 packages
install-deps: downloaded 3 of 3 packages
install-deps: unpacked 1 of 3 packages
install-deps: unpacked 2 of 3 packages
install-deps: unpacked 3 of 3 packages
install-deps: set up 1 of 3 packages
install-deps: set up 2 of 3 packages
install-deps: set up 3 of 3 packages
install-deps: done'
[ "$(tail -n +2 "$work/out")" = "$expected" ] || fail "not the progress expected"

[ "$(wc -l <"$work/updates")" -eq 2 ] || fail "the package lists were not read again once the lock was free"

# The packages named to apt (after its options), each once, as many as the banner says.
names=$(awk '$0 == "-o" { skip = 1; next } skip { skip = 0; next } !/^-/' "$work/asked")
twice=$(sort <<<"$names" | uniq -d)
[ -z "$twice" ] || fail "named twice: $twice"
count=$(wc -l <<<"$names")
head -n 1 "$work/out" | grep -q "^install-deps: installing $count Debian packages " || fail "the banner's count is not $count"

# One package missing (the lock free by now): one package, in the banner and in apt's count.
status=0
env ONE_MISSING=ffmpeg LANG=C PATH="$work/bin:$PATH" TMPDIR="$work" "$script" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 0 ] || fail "one missing: exit status $status"
head -n 1 "$work/out" | grep -qx "install-deps: installing 1 Debian package and what it needs: ffmpeg" ||
  fail "the banner of one package"
grep -qx "install-deps: apt installs or upgrades 1 package: 9496 B to download" "$work/out" ||
  fail "apt's count of one package"
echo "PASS"
