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
  bin/corvel-station
  share/man/man1/corvel-config.1
  share/man/man1/corvel-provision.1
  share/man/man1/corvel-history.1
  share/man/man1/corvel-station.1
)
# The programs with a window: a menu entry and an icon each, under the program's name.
windowed=(corvel-config corvel-station)
sizes=(16 22 24 32 48 64 128 256)
for app in "${windowed[@]}"; do
  expected+=("share/applications/$app.desktop" "share/icons/hicolor/scalable/apps/$app.svg")
  for size in "${sizes[@]}"; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$app.png")
  done
done

for file in "${expected[@]}"; do
  [ -f "$prefix/$file" ] || fail "missing $file"
done
for program in corvel-config corvel-provision corvel-history corvel-station; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
done

# The installed programs run from their new place (no display needed for --version).
for program in corvel-config corvel-provision corvel-history corvel-station; do
  if ! version="$("$prefix/bin/$program" --version)"; then
    fail "bin/$program --version failed"
  elif [[ "$version" != "$program "* ]]; then
    fail "bin/$program --version printed '$version'"
  fi
done

# The labels' module is found from the programs' new place: a size the label does not fit is its
# refusal (status 2), given before any port is opened.
labels_module=("$prefix"/lib*/corvel-config/corvel-labels.so "$prefix"/lib/*/corvel-config/corvel-labels.so)
found_module=""
for module in "${labels_module[@]}"; do [ -f "$module" ] && found_module="$module"; done
[ -n "$found_module" ] || fail "missing lib/.../corvel-config/corvel-labels.so"
profile="$(dirname "$0")/../../docs/example-profile.ini"
set +e
refusal="$(QT_QPA_PLATFORM=offscreen "$prefix/bin/corvel-provision" --no-history --label-dir "$prefix" \
             --label-size 20x20 "$profile" /nonexistent/ttyUSB0 2>&1 >/dev/null)"
refused=$?
set -e
[ "$refused" -eq 2 ] && [[ "$refusal" == *"--label-size 20x20: a label must be at least"* ]] ||
  fail "bin/corvel-provision did not load the labels' module: status $refused, '$refusal'"

for app in "${windowed[@]}"; do
  desktop="$prefix/share/applications/$app.desktop"
  [ -f "$desktop" ] || continue
  # The validator prints hints and errors alike; a clean entry prints nothing.
  report="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate refused $app's entry"
  [ -z "$report" ] || fail "desktop-file-validate: $report"
  grep -qx "Icon=$app" "$desktop" || fail "$app's entry does not name its installed icon"
done

# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() {
  od -An -tu1 -j16 -N8 "$1" |
    awk '{ print ($1 * 2^24 + $2 * 2^16 + $3 * 2^8 + $4) "x" ($5 * 2^24 + $6 * 2^16 + $7 * 2^8 + $8) }'
}
for app in "${windowed[@]}"; do
  for size in "${sizes[@]}"; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/$app.png"
    [ -f "$png" ] || continue
    actual="$(png_size "$png")"
    [ "$actual" = "${size}x${size}" ] || fail "$app's ${size}x${size} icon is $actual"
  done
done

for page in "$prefix"/share/man/man1/*.1; do
  [ -f "$page" ] || continue
  warnings="$(groff -man -Tutf8 -ww -z "$page" 2>&1)"
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done

if [ "$status" -eq 0 ]; then
  echo "install: programs, the labels' module, menu entry, icons and man pages in place"
fi
exit "$status"
