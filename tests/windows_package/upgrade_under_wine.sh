#!/usr/bin/env bash
# upgrade_under_wine.sh MSI PACKAGE_TXT STAGE WINDOWS_MSI_SH
# Builds two more installers from the stage: another build of MSI's version, and a newer one (the
# next third number, with a README of its own). In a fresh Wine prefix it installs MSI, the
# rebuild over it, then the newer one: one entry in the list of installed programs each time, at
# last the newer version with its files. An older installer then refuses to run, and the
# uninstall leaves neither the install folder nor an entry. The user's history is kept throughout.
set -euo pipefail
msi=$1 package=$2 stage=$3 windows_msi=$4
source "$(dirname "$0")/wine_prefix.sh"
version=$(awk -F'|' '$1 == "version" { print $2 }' "$package")
newer_version=${version%.*}.$((${version##*.} + 1))

rebuilt="$WINEPREFIX/rebuilt/rebuilt.msi" newer="$WINEPREFIX/newer"
"$windows_msi" "$package" "$stage" "$rebuilt" >/dev/null
mkdir -p "$newer"
cp -r "$stage" "$newer/stage"
printf 'Built again as %s.\r\n' "$newer_version" >>"$newer/stage/README.txt"
"$windows_msi" "$package" "$newer/stage" "$newer/newer.msi" "$newer_version" >/dev/null
property() { msiinfo export "$1" Property | awk -F'\t' -v name="$2" '$1 == name { print $2 }'; }
[ "$(property "$msi" UpgradeCode)" = "$(property "$newer/newer.msi" UpgradeCode)" ] ||
  fail "the two versions have different UpgradeCodes"
[ "$(property "$msi" ProductCode)" != "$(property "$rebuilt" ProductCode)" ] ||
  fail "two builds have the same ProductCode"

local_app_data=$(windows_folder LOCALAPPDATA)
install_path=$(linux_path "${local_app_data}\\Programs\\${PRODUCT}")
history=$(linux_path "${local_app_data}\\corvel-config")
mkdir -p "$history"
echo 'the history' >"$history/history.sqlite"

install() { wine msiexec /i "$(winepath -w "$1")" /qn </dev/null; }
install "$msi" || fail "installing ${version} ended with $?"
[ "$(installed_entries)" = "${version} ${PRODUCT}" ] || fail "after ${version}: $(installed_entries)"
install "$rebuilt" || fail "installing another build of ${version} ended with $?"
[ "$(installed_entries)" = "${version} ${PRODUCT}" ] ||
  fail "after another build of ${version} the installed programs list '$(installed_entries)'"
install "$newer/newer.msi" || fail "installing ${newer_version} over ${version} ended with $?"
[ "$(installed_entries)" = "${newer_version} ${PRODUCT}" ] ||
  fail "after ${newer_version} over ${version} the installed programs list '$(installed_entries)'"
diff -r "$newer/stage" "$install_path" >/dev/null || fail "the install folder is not ${newer_version}'s"

if install "$msi"; then fail "${version} installed over ${newer_version}"; fi
[ "$(installed_entries)" = "${newer_version} ${PRODUCT}" ] ||
  fail "after the refused downgrade: $(installed_entries)"
diff -r "$newer/stage" "$install_path" >/dev/null || fail "the refused downgrade changed files"

wine msiexec /x "$(winepath -w "$newer/newer.msi")" /qn </dev/null || fail "msiexec /x ended with $?"
[ ! -e "$install_path" ] || fail "the uninstall left $install_path"
[ -z "$(installed_entries)" ] || fail "still in the installed programs: $(installed_entries)"
[ "$(cat "$history/history.sqlite")" = 'the history' ] || fail "the user's history was touched"
echo "${PRODUCT} ${version}: replaced by a rebuild and by ${newer_version}, downgrade refused, uninstalled"
