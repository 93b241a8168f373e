#!/usr/bin/env bash
# The Debian package CPack makes of a build (as scripts/package does): the headless station's
# unit running the packaged program, its sysusers file and the sockets template; installed by
# dpkg into an empty root, the postinst makes the user and dpkg keeps the template as a
# conffile; the postinst does not fail where systemd-sysusers is missing.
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

# dpkg installs the package into an empty root and runs its scripts outside it with DPKG_ROOT
# set, as for a chroot being built. Stand-ins on PATH make sure nothing reaches this machine's
# users or systemd: systemd-sysusers only with --root, systemctl never.
sysusers_tool="$(command -v systemd-sysusers)"
guards="$scratch/guards"
mkdir "$guards"
cat >"$guards/systemd-sysusers" <<GUARD
#!/bin/sh
case "\$1" in --root=?*) exec "$sysusers_tool" "\$@" ;; esac
echo "systemd-sysusers \$*" >>"$scratch/host-calls"
exit 1
GUARD
printf '#!/bin/sh\necho "systemctl $*" >>"%s"\n' "$scratch/host-calls" >"$guards/systemctl"
chmod +x "$guards/systemd-sysusers" "$guards/systemctl"

root="$scratch/root"
mkdir -p "$root/etc" "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
printf 'root:x:0:0:root:/root:/bin/sh\n' >"$root/etc/passwd"
printf 'root:x:0:\ndialout:x:20:\n' >"$root/etc/group"
in_root() {
  # The libraries it depends on are this machine's, not the empty root's; not-root: in a
  # root of our own, dpkg needs no privilege.
  PATH="$guards:$PATH" dpkg --root="$root" --log="$scratch/dpkg.log" \
    --force-script-chrootless --force-not-root --force-depends "$@" 2>&1
}
if ! out="$(in_root --install "$deb")"; then
  fail "dpkg --install into an empty root failed: $out"
else
  grep -q '^corvel-config:x:[0-9]*:[0-9]*:[^:]*:/var/lib/corvel-config:' "$root/etc/passwd" ||
    fail "the postinst made no user corvel-config at home in /var/lib/corvel-config"
  grep -qE '^dialout:[^:]*:[^:]*:(.*,)?corvel-config(,|$)' "$root/etc/group" ||
    fail "corvel-config is not in dialout: $(grep '^dialout:' "$root/etc/group")"
  grep -qE '^ /etc/corvel-config/sockets.ini [0-9a-f]{32}$' "$root/var/lib/dpkg/status" ||
    fail "dpkg did not take sockets.ini as a conffile"
  if ! out="$(in_root --purge corvel-config)"; then
    fail "dpkg --purge failed: $out"
  fi
  [ ! -e "$root/etc/corvel-config/sockets.ini" ] || fail "the purge left sockets.ini"
fi
[ ! -e "$scratch/host-calls" ] ||
  fail "the scripts reached this machine: $(cat "$scratch/host-calls")"

# Where systemd-sysusers is missing (no systemd) the postinst still succeeds.
mkdir "$scratch/empty"
if ! out="$(env -i PATH="$scratch/empty" /bin/sh "$scratch/control/postinst" configure 2>&1)"; then
  fail "the postinst fails without systemd-sysusers: $out"
fi

if [ "$status" -eq 0 ]; then
  echo "package: unit, sysusers file, sockets conffile and postinst in place"
fi
exit "$status"
