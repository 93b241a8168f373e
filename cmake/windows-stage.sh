#!/usr/bin/env bash
# windows-stage.sh PACKAGE_TXT OBJDUMP STRIP STAGE
# Lays the Windows package out in STAGE from the build's windows-package.txt
# (cmake/WindowsPackage.cmake): the programs and the modules they load at run time; the Qt
# plugins in their folders; every DLL a program, module or plugin imports that is not part of
# Windows, read from the import tables recursively so the list follows the build; qt.conf; and
# README.txt. Every binary is stripped (the MinGW run-time comes with its debugging symbols:
# libstdc++-6.dll alone would be 23 MB). The installer and the zip hold exactly this folder.
set -euo pipefail
package=$1 objdump=$2 strip=$3 stage=$4

version='' programs=() shortcuts=() dll_folders=() plugins=()
while IFS='|' read -r kind first second _; do
  case $kind in
    version) version=$first ;;
    program)
      programs+=("$first")
      [ -z "$second" ] || shortcuts+=("$second")
      ;;
    module) programs+=("$first") ;;
    dlls) dll_folders+=("$first") ;;
    plugin) plugins+=("$first|$second") ;;
  esac
done <"$package"

rm -rf "$stage"
mkdir -p "$stage"
# put FILE FOLDER: a stripped copy of FILE in FOLDER, whose imports are looked at next.
pending=()
put() {
  "$strip" -o "$2/$(basename "$1")" "$1"
  pending+=("$2/$(basename "$1")")
}
for program in "${programs[@]}"; do put "$program" "$stage"; done
for plugin in "${plugins[@]}"; do
  file=${plugin%%|*} folder=${plugin#*|}
  mkdir -p "$stage/$folder"
  put "$file" "$stage/$folder"
done

# A DLL found in none of the folders is part of Windows.
imports() { "$objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
while [ ${#pending[@]} -gt 0 ]; do
  file=${pending[0]}
  pending=("${pending[@]:1}")
  while read -r dll; do
    # Windows finds a DLL by its name in any case (qsqlpsql.dll imports LIBPQ.dll, the file is
    # libpq.dll): the file goes in under its own name.
    found=''
    for dir in "${dll_folders[@]}"; do
      found=$(find "$dir" -maxdepth 1 -iname "$dll" -print -quit)
      [ -n "$found" ] && break
    done
    if [ -n "$found" ] && [ ! -e "$stage/$(basename "$found")" ]; then put "$found" "$stage"; fi
  done < <(imports "$file")
done

# Qt looks for its plugins beside the programs only. Without this file it would also look in a
# plugins folder beside the folder of Qt6Core.dll (this Qt is relocatable), which once installed
# is %LOCALAPPDATA%\Programs\plugins: not the package's, and any program can fill it.
cat >"$stage/qt.conf" <<'TEXT'
[Paths]
Prefix = .
Plugins = .
TEXT

# The shortcuts as a sentence says them: "A", "A" and "B", "A", "B" and "C".
menu_entries=''
for ((i = 0; i < ${#shortcuts[@]}; i++)); do
  if [ "$i" -eq 0 ]; then
    separator=''
  elif [ "$i" -eq $((${#shortcuts[@]} - 1)) ]; then
    separator=' and '
  else
    separator=', '
  fi
  menu_entries+="${separator}\"${shortcuts[i]}\""
done

cat >"$stage/README.txt" <<TEXT
Corvel Config ${version} for Windows (x86-64)

Configures a GPS tracker over a serial (COM) port.

Installing
  corvel-config-${version}-windows-x64.msi installs for the current user only, without
  administrator rights, into %LOCALAPPDATA%\\Programs\\Corvel Config.
  It adds ${menu_entries} to the Start menu.
  A newer installer replaces an older version in place. Uninstall it from Settings > Apps (or
  Control Panel > Programs and Features), or with
  msiexec /x corvel-config-${version}-windows-x64.msi. The zip holds the same folder: unzip it
  anywhere and start corvel-config.exe; nothing is installed and nothing is written to the
  registry.

  The command-line programs (corvel-provision.exe and the others) are run from that folder, for
  example: "%LOCALAPPDATA%\\Programs\\Corvel Config\\corvel-provision.exe" --help

  The provisioning history and its key, in %LOCALAPPDATA%\\corvel-config, are your data: an
  uninstall or an upgrade leaves them where they are. Delete that folder yourself to remove them.

Using the window
1. Plug in the tracker's USB serial adapter; Windows gives it a COM port (Device Manager,
   "Ports (COM & LPT)"). The port box lists COM1 to COM23 and then the ports Windows reports.
2. Choose the port and press "Open Com". "Open COM Fail!" with "in use by another program" means
   another program holds the port: close it and try again.
3. Fill in a group and press its "Set", or tick groups and press "Set All Select".

The DLLs beside the programs are Qt 6 (LGPL-3.0) and the MinGW-w64 GCC run-time.
TEXT
# Windows line ends for Notepad.
sed -i 's/$/\r/' "$stage/README.txt"
