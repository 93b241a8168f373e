# Sourced by the installer's tests under Wine: a Wine prefix of the test's own, made fresh (about
# 8 to 11 s) and removed with its server when the test ends, and what the tests ask of it.
# Nothing of the build's Wine set-up reaches the installed programs (no WINEPATH, no plugin
# path): they run with what the installer put beside them, or not at all.
unset WINEPATH WINEQT_PLUGIN_PATH QT_PLUGIN_PATH
export WINEDEBUG=-all
# winemenubuilder would copy the Start menu shortcuts into the Linux user's menus, where no
# uninstall removes them; Mono and Gecko are not needed.
export WINEDLLOVERRIDES='winemenubuilder.exe=d;mscoree,mshtml='
WINEPREFIX=$(mktemp -d /tmp/corvel-msi-test.XXXXXX)
export WINEPREFIX
end_prefix() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap end_prefix EXIT
wine wineboot -i >/dev/null 2>&1 </dev/null

PRODUCT='Corvel Config'
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A folder of the current Windows user (LOCALAPPDATA, APPDATA), as its Windows and Linux paths.
windows_folder() { wine cmd /c echo "%$1%" 2>/dev/null </dev/null | tr -d '\r'; }
linux_path() { winepath -u "$1" 2>/dev/null </dev/null; }

# The programs of windows-package.txt, one file name a line; their shortcuts as NAME|PROGRAM.
package_programs() { awk -F'|' '$1 == "program" { n = split($2, p, "/"); print p[n] }' "$1"; }
package_shortcuts() {
  awk -F'|' '$1 == "program" && $3 != "" { n = split($2, p, "/"); print $3 "|" p[n] }' "$1"
}

# The entries of the list of installed programs named PRODUCT, as "DisplayVersion Publisher".
# Wine keeps them in HKLM even for a per-user install; both hives are read.
installed_entries() {
  local hive
  for hive in HKCU HKLM; do
    wine reg query "${hive}\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s \
      2>/dev/null </dev/null | tr -d '\r'
  done | awk -v product="$PRODUCT" '
    /^HKEY_/ { if (name == product) print version " " publisher; name = version = publisher = "" }
    $1 == "DisplayName" { sub(/^ *DisplayName +REG_SZ +/, ""); name = $0 }
    $1 == "DisplayVersion" { version = $3 }
    $1 == "Publisher" { sub(/^ *Publisher +REG_SZ +/, ""); publisher = $0 }
    END { if (name == product) print version " " publisher }'
}

# Every file and folder under drive C:, for a comparison before and after.
prefix_files() { (cd "$WINEPREFIX/drive_c" && find . | LC_ALL=C sort); }
