#!/usr/bin/env bash
# install_under_wine.sh MSI PACKAGE_TXT STAGE EXAMPLE_PROFILE TRACKER_SIM
# Installs the installer silently in a fresh Wine prefix as a user would, and checks: every staged
# file in %LOCALAPPDATA%\Programs\Corvel Config; every program runs from there with only what was
# installed; a tracker (TRACKER_SIM on COM5) configured from there gets its label, whose barcodes
# Linux's zbarimg reads back (the labels' module and what it imports are installed); the Start
# menu shortcuts; one entry in the list of installed programs, registered for this user only.
# Then uninstalls, and checks that nothing of the installer's is left while the user's own
# history folder is.
set -euo pipefail
msi=$1 package=$2 stage=$3 example_profile=$4 sim=$5
source "$(dirname "$0")/wine_prefix.sh"
version=$(awk -F'|' '$1 == "version" { print $2 }' "$package")

local_app_data=$(windows_folder LOCALAPPDATA)
install_dir="${local_app_data}\\Programs\\${PRODUCT}"
install_path=$(linux_path "$install_dir")
start_menu=$(linux_path "$(windows_folder APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")
# The user's history, which is the user's and outlives the program.
history=$(linux_path "${local_app_data}\\corvel-config")
mkdir -p "$history"
echo 'the history' >"$history/history.sqlite"
before=$(prefix_files)

wine msiexec /i "$(winepath -w "$msi")" /qn </dev/null || fail "msiexec /i ended with $?"

# The installed folder is the stage, file for file.
(cd "$stage" && find . -type f) | while read -r file; do
  cmp -s "$stage/$file" "$install_path/$file" || fail "installed $file differs from the stage's"
done
extra=$(diff <(cd "$stage" && find . | LC_ALL=C sort) <(cd "$install_path" && find . | LC_ALL=C sort)) ||
  fail "the install folder is not the stage:"$'\n'"$extra"

# Each program from the install folder: its version; corvel-provision also reads a profile.
# program | arguments | the start of its answer
profile="Z:${example_profile//\//\\}"
checks=("corvel-provision.exe|--check ${profile}|${profile}: ok:")
while read -r program; do
  checks+=("${program}|--version|${program%.exe} ")
done < <(package_programs "$package")
for check in "${checks[@]}"; do
  IFS='|' read -r program arguments answer <<<"$check"
  read -ra words <<<"$arguments"
  # Wine hands WINEQT_* to the program as QT_*: no display is needed for a window program.
  out=$(WINEQT_QPA_PLATFORM=offscreen wine "${install_dir}\\${program}" "${words[@]}" 2>&1 </dev/null |
    tr -d '\r') || fail "${program} ${arguments} ended with $?: ${out}"
  [[ "$out" == "$answer"* ]] || fail "${program} ${arguments} answered '${out}', not '${answer}...'"
done

# A label from the install folder: the module is loaded at run time, so no import names it.
[ -x "$sim" ] || fail "no tracker-sim at '$sim'"
labels=$(mktemp -d)
com=$WINEPREFIX/dosdevices/com5
rm -f "$com"
"$sim" --quiet --link "$com" --imei 490154203237518 >/dev/null &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true; rm -rf "$labels"; end_prefix' EXIT
for _ in $(seq 100); do [ -L "$com" ] && break; sleep 0.05; done
report=$(wine "${install_dir}\\corvel-provision.exe" --no-history --label-dir "Z:${labels//\//\\}" \
  "$profile" COM5 2>"$labels/err" </dev/null | tr -d '\r') ||
  fail "corvel-provision.exe ended with $?: $(cat "$labels/err")"
grep -q '"label":"written"' <<<"$report" || fail "no label written: $report"
pdftoppm -r 600 -png -singlefile "$labels/490154203237518.pdf" "$labels/page" ||
  fail "no label PDF"
zbarimg --quiet "$labels/page.png" | grep -qx 'CODE-128:490154203237518' ||
  fail "zbarimg reads no Code 128 of the IMEI on the label"
kill "$sim_pid" 2>/dev/null || true
rm -f "$com"

while IFS='|' read -r name program; do
  link="$start_menu/${name}.lnk"
  [ -f "$link" ] || fail "no Start menu shortcut '$name'"
  strings -e l "$link" | grep -qF "$program" || fail "the shortcut '$name' does not start $program"
done < <(package_shortcuts "$package")

entries=$(installed_entries)
[ "$entries" = "${version} ${PRODUCT}" ] ||
  fail "installed programs list '${entries}', not one '${PRODUCT}' ${version} by ${PRODUCT}"
# Registered for this user (HKCU), not for the machine.
wine reg query 'HKCU\Software\Microsoft\Installer\Products' /s 2>/dev/null </dev/null |
  tr -d '\r' | grep -q "ProductName *REG_SZ *${PRODUCT}$" || fail "not registered for the user"
if wine reg query 'HKLM\Software\Classes\Installer\Products' /s 2>/dev/null </dev/null |
  tr -d '\r' | grep -q "ProductName *REG_SZ *${PRODUCT}$"; then
  fail "registered for the whole machine"
fi

wine msiexec /x "$(winepath -w "$msi")" /qn </dev/null || fail "msiexec /x ended with $?"

# Left behind may be only the empty folders Windows Installer keeps for itself (its package and
# icon caches), and the user's history as it was.
after=$(prefix_files)
removed=$(comm -23 <(echo "$before") <(echo "$after"))
[ -z "$removed" ] || fail "the uninstall removed what was there before:"$'\n'"$removed"
while read -r path; do
  case $path in
    ./windows/Installer | ./users/*/AppData/Roaming/Microsoft/Installer)
      left=$(ls -A "$WINEPREFIX/drive_c/$path")
      [ -z "$left" ] || fail "left in $path: $left"
      ;;
    *) fail "the uninstall left $path" ;;
  esac
done < <(comm -13 <(echo "$before") <(echo "$after"))
[ "$(cat "$history/history.sqlite")" = 'the history' ] || fail "the user's history was touched"
if wine reg query "HKCU\\Software\\${PRODUCT}" >/dev/null 2>&1 </dev/null; then
  fail "HKCU\\Software\\${PRODUCT} is left"
fi
[ -z "$(installed_entries)" ] || fail "still in the installed programs: $(installed_entries)"
echo "installed, ran and uninstalled ${PRODUCT} ${version}"
