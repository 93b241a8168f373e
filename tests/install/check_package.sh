#!/usr/bin/env bash
# The Debian package CPack makes of a build (as scripts/package does): the headless station's
# unit running the packaged program, its sysusers file, the sockets template as a conffile, and
# a postinst that makes the user through systemd-sysusers and does not fail without it (run
# against stand-ins on PATH, never the system's own).
#
#   check_package.sh BUILD_DIR SYSTEMD_UNIT_DIR SYSUSERS_DIR
set -euo pipefail

build="$1"
unit_dir="${2#/}"
sysusers_dir="${3#/}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

status=0
fail() {
  echo "package: $*" >&2
  status=1
}

if ! made="$(cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" 2>&1)"; then
  echo "package: cpack failed: $made" >&2
  exit 1
fi
deb="$(find "$scratch/out" -maxdepth 1 -name '*.deb')"
dpkg-deb -x "$deb" "$scratch/files"
dpkg-deb -e "$deb" "$scratch/control"

unit="$scratch/files/$unit_dir/corvel-provision-station.service"
declare -A modes=(
  ["$unit_dir/corvel-provision-station.service"]=644
  ["$sysusers_dir/corvel-config.conf"]=644
  [etc/corvel-config/sockets.ini]=644
)
for file in "${!modes[@]}"; do
  if [ ! -f "$scratch/files/$file" ]; then
    fail "no /$file"
  elif [ "$(stat -c %a "$scratch/files/$file")" != "${modes[$file]}" ]; then
    fail "/$file has mode $(stat -c %a "$scratch/files/$file")"
  fi
done
# CPack stages with its own prefix: the unit must name where the package puts the program.
program="$(sed -n 's/^ExecStart=\([^ ]*\).*/\1/p' "$unit" 2>/dev/null)"
if [ -z "$program" ] || [ ! -x "$scratch/files$program" ]; then
  fail "the unit runs '$program', which the package does not hold"
fi
grep -qxF /etc/corvel-config/sockets.ini "$scratch/control/conffiles" 2>/dev/null ||
  fail "sockets.ini is not a conffile"

postinst="$scratch/control/postinst"
if [ ! -x "$postinst" ]; then
  fail "no executable postinst"
else
  # Stand-ins that only write down how they were called.
  stubs="$scratch/stubs"
  mkdir "$stubs"
  for tool in systemd-sysusers systemctl; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$tool" "$scratch/calls" >"$stubs/$tool"
    chmod +x "$stubs/$tool"
  done
  cases=(
    # DPKG_ROOT | tools on PATH | the calls expected
    "|$stubs|systemd-sysusers corvel-config.conf"
    "/target|$stubs|systemd-sysusers --root=/target corvel-config.conf"
    "|$scratch/empty|"
  )
  mkdir "$scratch/empty"
  for case in "${cases[@]}"; do
    IFS='|' read -r root path expected <<<"$case"
    rm -f "$scratch/calls"
    if ! out="$(env -i PATH="$path" ${root:+DPKG_ROOT="$root"} /bin/sh "$postinst" configure 2>&1)"; then
      fail "postinst configure failed with PATH=$path DPKG_ROOT=$root: $out"
    fi
    calls="$(cat "$scratch/calls" 2>/dev/null || true)"
    [ "$calls" = "$expected" ] || fail "postinst with DPKG_ROOT=$root called '$calls', not '$expected'"
  done
fi

if [ "$status" -eq 0 ]; then echo "package: unit, sysusers file, sockets conffile and postinst in place"; fi
exit "$status"
