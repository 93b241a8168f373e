#!/usr/bin/env bash
# check_msi_tables.sh MSI PACKAGE_TXT STAGE
# Reads the installer's tables with msiinfo, without Windows: its version and identity, that it
# installs per user without elevation under %LOCALAPPDATA%\Programs\Corvel Config, that it holds
# every staged file in its folder and the Start menu shortcuts windows-package.txt asks for, that
# every component is kept in the user's registry and removes its folder, and that it removes an
# older version before installing and refuses to run over a newer one.
set -euo pipefail
msi=$1 package=$2 stage=$3

# The installer's identity for every version to come: a changed one would install beside the
# older versions instead of replacing them.
UPGRADE_CODE='{8C072909-9915-4F60-B97C-EBEA43A02332}'
GUID='^\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}$'

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# The rows of a table, tab-separated, without msiinfo's three lines of column names and types.
# msiinfo writes a table's binary columns (the icons) as files into a folder of the current one:
# it runs in a scratch folder.
msi=$(realpath "$msi")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
rows() { (cd "$scratch" && msiinfo export "$msi" "$1") | tail -n +4 | tr -d '\r'; }
property() { rows Property | awk -F'\t' -v name="$1" '$1 == name { print $2 }'; }
version=$(awk -F'|' '$1 == "version" { print $2 }' "$package")

[ "$(property ProductVersion)" = "$version" ] ||
  fail "ProductVersion $(property ProductVersion), not $version"
[ "$(property UpgradeCode)" = "$UPGRADE_CODE" ] || fail "UpgradeCode $(property UpgradeCode)"
[[ "$(property ProductCode)" =~ $GUID ]] || fail "ProductCode '$(property ProductCode)'"
[ "$(property ProductName)" = 'Corvel Config' ] || fail "ProductName '$(property ProductName)'"
[ -n "$(property Manufacturer)" ] || fail "no Manufacturer: the publisher in the programs list"
rows Icon | cut -f1 | grep -qxF "$(property ARPPRODUCTICON)" ||
  fail "ARPPRODUCTICON '$(property ARPPRODUCTICON)' is not an icon of the Icon table"

# Per user: ALLUSERS not 1 (nor 2, which lets the installer choose), and the summary's word count
# says that no elevation is needed (bit 8).
case "$(property ALLUSERS)" in
  1 | 2) fail "ALLUSERS=$(property ALLUSERS): a per-machine install" ;;
esac
word_count=$(msiinfo suminfo "$msi" | sed -n 's/^Source: \([0-9]*\).*/\1/p')
(((word_count & 8) != 0)) || fail "the summary's word count ${word_count} asks for elevation"

# INSTALLDIR is LocalAppDataFolder\Programs\Corvel Config.
directory() { rows Directory | awk -F'\t' -v id="$1" '$1 == id { print $2 "\t" $3 }'; }
IFS=$'\t' read -r parent name < <(directory INSTALLDIR)
[ "$name" = 'Corvel Config' ] || fail "INSTALLDIR is named '$name'"
IFS=$'\t' read -r grandparent parent_name < <(directory "$parent")
[ "$parent_name" = Programs ] && [ "$grandparent" = LocalAppDataFolder ] ||
  fail "INSTALLDIR is in '$parent_name' under '$grandparent', not Programs under LocalAppDataFolder"

# Every staged file, in its folder, and nothing else: FOLDER/NAME from File, Component, Directory.
installed=$(
  awk -F'\t' '
    FILENAME == ARGV[1] { parent[$1] = $2; name[$1] = $3; next }
    FILENAME == ARGV[2] { folder[$1] = $3; next }
    {
      path = $3
      for (dir = folder[$2]; dir != "INSTALLDIR"; dir = parent[dir]) path = name[dir] "/" path
      print path
    }' <(rows Directory) <(rows Component) <(rows File) | LC_ALL=C sort
)
staged=$(cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$installed" = "$staged" ] ||
  fail "the files are not the stage's:"$'\n'"$(diff <(echo "$staged") <(echo "$installed"))"

# Each component's key path is a value in HKEY_CURRENT_USER (Root 1), and each removes its folder
# on uninstall (a RemoveFile row with no file name for the component's folder). The tabs become
# '|': read would merge the tabs around an empty column.
while IFS='|' read -r component _ folder attributes _ key_path; do
  (((attributes & 4) != 0)) || fail "component ${component}'s key path is not a registry value"
  rows Registry | awk -F'\t' -v key="$key_path" '$1 == key && $2 == 1 { found = 1 }
                                                  END { exit !found }' ||
    fail "component ${component}'s key path ${key_path} is not in HKEY_CURRENT_USER"
  [ "$folder" = ProgramMenuFolder ] && continue
  rows RemoveFile | awk -F'\t' -v c="$component" -v d="$folder" \
    '$2 == c && $3 == "" && $4 == d { found = 1 } END { exit !found }' ||
    fail "component ${component} does not remove its folder ${folder}"
done < <(rows Component | tr '\t' '|')

# The Start menu shortcuts, each starting its program in the install folder with an icon.
wanted=$(awk -F'|' '$1 == "program" && $3 != "" {
                      n = split($2, p, "/"); print $3 "\t[INSTALLDIR]" p[n] }' "$package" |
  LC_ALL=C sort)
shortcuts=$(rows Shortcut | awk -F'\t' '$2 == "ProgramMenuFolder" { print $3 "\t" $5 }' |
  LC_ALL=C sort)
[ "$shortcuts" = "$wanted" ] || fail "shortcuts:"$'\n'"${shortcuts}"$'\n'"not:"$'\n'"${wanted}"
while read -r icon; do
  rows Icon | cut -f1 | grep -qxF "$icon" || fail "a shortcut's icon $icon is not in the Icon table"
done < <(rows Shortcut | cut -f9)

# A major upgrade: a row finds every installed version up to this one, another build of this
# version too, to remove it, and none after it; a detect-only row (OnlyDetect, bit 2) finds a
# newer one, which a launch condition refuses. VERSION_MIN/MAX_INCLUSIVE are bits 256 and 512.
next_version=${version%.*}.$((${version##*.} + 1))
upgrade_rows() {
  rows Upgrade | awk -F'\t' -v code="$UPGRADE_CODE" -v only_detect="$1" -v v="$2" '
    function compare(a, b,   x, y, i) {
      split(a, x, "."); split(b, y, ".")
      for (i = 1; i <= 3; i++) if (x[i] + 0 != y[i] + 0) return x[i] + 0 < y[i] + 0 ? -1 : 1
      return 0
    }
    function finds(min, max, attributes,   low, high) {
      low = min == "" ? 1 : compare(v, min)
      high = max == "" ? -1 : compare(v, max)
      if (low < 0 || (low == 0 && int(attributes / 256) % 2 == 0)) return 0
      return high < 0 || (high == 0 && int(attributes / 512) % 2 == 1)
    }
    $1 == code && int($5 / 2) % 2 == only_detect && finds($2, $3, $5) { print $7 }'
}
for found in 0.0.0 "$version"; do
  [ -n "$(upgrade_rows 0 "$found")" ] || fail "installing $version does not remove $found"
done
[ -z "$(upgrade_rows 0 "$next_version")" ] || fail "installing $version removes $next_version"
[ -z "$(upgrade_rows 1 "$version")" ] || fail "$version is refused over itself"
newer=$(upgrade_rows 1 "$next_version")
[ -n "$newer" ] && rows LaunchCondition | cut -f1 | grep -qxF "NOT ${newer}" ||
  fail "installing $version over $next_version is not refused"
# The older version goes first, whole, before anything of this one is installed.
sequence() { rows InstallExecuteSequence | awk -F'\t' -v a="$1" '$1 == a { print $3 }'; }
remove=$(sequence RemoveExistingProducts)
[ -n "$remove" ] &&
  ((remove > $(sequence InstallValidate) && remove < $(sequence InstallInitialize))) ||
  fail "RemoveExistingProducts at '${remove}', not between InstallValidate and InstallInitialize"

[ "$failures" -eq 0 ] || exit 1
echo "$(basename "$msi"): tables as they should be"
