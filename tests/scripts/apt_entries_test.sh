#!/usr/bin/env bash
# scripts/lib.sh's apt entries, read from a folder laid out like /etc/apt
# with entries of every kind a machine may have: those for Debian's suites of
# the machine's release come out, for another release and type, in both
# formats; other archives, other releases and disabled stanzas do not.
#   apt_entries_test.sh <source folder>
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/sources.list.d"
cat >"$work/sources.list" <<'LIST'
# a comment, and an entry commented out
# deb http://deb.debian.org/debian bookworm main
deb [arch=amd64 signed-by=/usr/share/keyrings/one.gpg] http://mirror.example/debian bookworm main contrib # note
deb http://mirror.example/debian bookworm-updates main
deb http://security.example/debian-security bookworm-security main
deb-src http://mirror.example/debian bookworm main
deb http://mirror.example/debian sid main
deb https://packages.example/apt cloud-sdk-bookworm main
LIST
cat >"$work/sources.list.d/debian.sources" <<'SOURCES'
Types: deb
# http://snapshot.example/archive/debian/20250520T000000Z
URIs: http://snapshot.example/debian
Suites: bookworm bookworm-backports sid
Components: main
Signed-By: /usr/share/keyrings/two.gpg

Types: deb
URIs: http://old.example/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb-src
URIs: http://snapshot.example/debian
Suites: bookworm
Components: main
SOURCES

apt_etc=$work
host_release=bookworm
source "$1/scripts/lib.sh"
failures=0
expect() {
    if [ "$2" != "$3" ]; then
        echo "FAIL: $1"
        echo "  expected: $(printf '%q' "$2")"
        echo "  got:      $(printf '%q' "$3")"
        failures=$((failures + 1))
    fi
}

expect "one-line entries for trixie" \
"deb [arch=amd64 signed-by=/usr/share/keyrings/one.gpg] http://mirror.example/debian trixie main contrib
deb http://mirror.example/debian trixie-updates main
deb http://security.example/debian-security trixie-security main" \
    "$(debian_one_line_entries trixie)"
expect "one-line source entries for the host's own release" \
"deb-src [arch=amd64 signed-by=/usr/share/keyrings/one.gpg] http://mirror.example/debian bookworm main contrib
deb-src http://mirror.example/debian bookworm-updates main
deb-src http://security.example/debian-security bookworm-security main" \
    "$(debian_one_line_entries bookworm deb-src)"
expect "deb822 entries for trixie" \
"Types: deb
Suites: trixie trixie-backports
URIs: http://snapshot.example/debian
Components: main
Signed-By: /usr/share/keyrings/two.gpg" \
    "$(debian_deb822_entries trixie)"
expect "the archive trixie starts from" http://mirror.example/debian "$(debian_archive_uri trixie)"
expect "the keys the entries name" \
"/usr/share/keyrings/one.gpg
/usr/share/keyrings/two.gpg" "$(debian_key_files)"

use_private_apt "$work/private" deb-src
expect "the private apt's one-line entries" "$(debian_one_line_entries bookworm deb-src)" \
    "$(cat "$work/private/sources.list")"
expect "the private apt's options name its folder" "Dir::State::Lists=$work/private/lists" \
    "$(printf '%s\n' "${private_apt[@]}" | grep '^Dir::State::Lists=')"

rm "$work/sources.list" "$work/sources.list.d/debian.sources"
expect "no entry, no archive" "" "$(debian_archive_uri trixie)"
if (use_private_apt "$work/none" deb-src 2>/dev/null); then
    echo "FAIL: a private apt without entries was set up"
    failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "ok: the entries of the machine's release, for another release and type"
