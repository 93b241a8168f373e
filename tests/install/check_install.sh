#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks what a desktop and `man` look for: the
# programs, the menu entry (as desktop-file-validate judges it), every icon at the size its folder
# names, and man pages that groff reads without a warning.
#
#   check_install.sh BUILD_DIR
set -euo pipefail

build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

status=0
fail() {
  echo "install: $*" >&2
  status=1
}

expected=(
  bin/corvel-config
  bin/corvel-provision
  bin/corvel-history
  share/applications/corvel-config.desktop
  share/icons/hicolor/scalable/apps/corvel-config.svg
  share/man/man1/corvel-config.1
  share/man/man1/corvel-provision.1
  share/man/man1/corvel-history.1
)
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/corvel-config.png")
done

for file in "${expected[@]}"; do
  [ -f "$prefix/$file" ] || fail "missing $file"
done
for program in corvel-config corvel-provision corvel-history; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
done

# The installed programs run from their new place (no display needed for --version).
for program in corvel-config corvel-provision corvel-history; do
  if ! version="$("$prefix/bin/$program" --version)"; then
    fail "bin/$program --version failed"
  elif [[ "$version" != "$program "* ]]; then
    fail "bin/$program --version printed '$version'"
  fi
done

desktop="$prefix/share/applications/corvel-config.desktop"
if [ -f "$desktop" ]; then
  # The validator prints hints and errors alike; a clean entry prints nothing.
  report="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate refused the entry"
  [ -z "$report" ] || fail "desktop-file-validate: $report"
  grep -qx 'Icon=corvel-config' "$desktop" || fail "the entry does not name the installed icon"
fi

# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() {
  od -An -tu1 -j16 -N8 "$1" |
    awk '{ print ($1 * 2^24 + $2 * 2^16 + $3 * 2^8 + $4) "x" ($5 * 2^24 + $6 * 2^16 + $7 * 2^8 + $8) }'
}
for size in "${sizes[@]}"; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/corvel-config.png"
  [ -f "$png" ] || continue
  actual="$(png_size "$png")"
  [ "$actual" = "${size}x${size}" ] || fail "${size}x${size} icon is $actual"
done

for page in "$prefix"/share/man/man1/*.1; do
  [ -f "$page" ] || continue
  warnings="$(groff -man -Tutf8 -ww -z "$page" 2>&1)"
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done

if [ "$status" -eq 0 ]; then echo "install: programs, menu entry, icons and man pages in place"; fi
exit "$status"
