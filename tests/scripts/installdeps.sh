#!/usr/bin/env bash
# scripts/install-deps run with Spanish set, as the app's users have it, over
# an apt-get that answers in the language its environment asks for (its lines
# recorded from a real install of three packages, in both languages): the
# script still says how many packages apt installs, their size, and a line at
# every tenth of the download, unpacking and setting up. And it names each
# package to apt once.
set -euo pipefail
script=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

# Nothing is installed yet.
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
# When not run as root.
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
# Messages as gettext picks them: LC_ALL, LC_MESSAGES, LANG, and LANGUAGE
# first unless the locale is C.
cat >"$work/bin/apt-get" <<STUB
#!/usr/bin/env bash
[ "\$1" = install ] || exit 0
shift
printf '%s\n' "\$@" >"$work/asked"
lang=\${LC_ALL:-\${LC_MESSAGES:-\${LANG:-C}}}
case \$lang in
  C | C.* | POSIX) ;;
  *) lang=\${LANGUAGE:-\$lang} ;;
esac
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

# The packages named to apt (after its options), each once, as many as the banner says.
names=$(grep -v '^-' "$work/asked" | grep -vx 'Dpkg::Use-Pty=0')
twice=$(sort <<<"$names" | uniq -d)
[ -z "$twice" ] || fail "named twice: $twice"
count=$(wc -l <<<"$names")
head -n 1 "$work/out" | grep -q "^install-deps: installing $count Debian packages " || fail "the banner's count is not $count"
echo "PASS"
