#!/usr/bin/env bash
# The Windows installer under Wine, in a prefix of its own: it installs silently (/S) with
# vorlane on the PATH (/PATH), the Start-menu entry is there, the installed vorlane.exe
# --version runs, from its folder and from the PATH; the uninstaller takes it all away again.
#   installer.sh <setup.exe> <version>
set -euo pipefail
setup="${1:?usage: installer.sh <setup.exe> <version>}"
version="${2:?usage: installer.sh <setup.exe> <version>}"
[[ -f "$setup" ]] || { echo "$setup: no installer (scripts/windows/make-dist.sh makes it)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY

failures=0
check() { # description, then the command that must succeed
    local what="$1"
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}
# The system PATH as the next program started sees it.
system_path() {
    wine reg query 'HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment' /v Path |
        tr -d '\r' | awk '/Path/ {print $3}'
}

wine "$setup" /S /PATH '/D=C:\Vorlane'
folder="$WINEPREFIX/drive_c/Vorlane"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
for file in vorlane-config.exe vorlane.exe vorlane-board-sim.exe Qt6Core.dll qt.conf \
    platforms/qwindows.dll sqldrivers/qsqlite.dll translations/qtbase_pt_BR.qm LICENSE.txt \
    Desinstalar.exe; do
    check "installed $file" test -f "$folder/$file"
done
check "Start-menu entry" test -f "$menu/Vorlane.lnk"
check "the folder on the PATH" grep -qiF ';C:\Vorlane' <<<"$(system_path)"

printed="$(wine 'C:\Vorlane\vorlane.exe' --version | tr -d '\r' || true)"
check "vorlane.exe --version prints \"vorlane $version\" (printed \"$printed\")" \
    test "$printed" = "vorlane $version"
printed="$(wine cmd /c vorlane --version | tr -d '\r' || true)"
check "vorlane --version from the PATH (printed \"$printed\")" test "$printed" = "vorlane $version"

# The uninstaller, kept in place (_?=) so that Wine waits for it.
wine 'C:\Vorlane\Desinstalar.exe' /S '_?=C:\Vorlane'
check "uninstalled the programs" test ! -e "$folder/vorlane.exe" -a ! -e "$folder/platforms"
check "uninstalled the Start-menu entry" test ! -e "$menu/Vorlane.lnk"
check "the folder off the PATH" bash -c '! grep -qiF "C:\\Vorlane" <<<"$1"' _ "$(system_path)"
exit $((failures > 0))
