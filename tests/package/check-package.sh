#!/usr/bin/env bash
# Checks the Debian package as a user's machine would meet it.
#
# Usage: check-package.sh contents|unprivileged-echo DEB LAB-RUN PING-RUN BUILD-DIR
#   contents           lintian (no errors), desktop-file-validate, appstreamcli; unpacked
#                      into a throwaway root: no file that names the build tree (in its
#                      bytes, UTF-8 or UTF-16, compressed files uncompressed), no RUNPATH
#                      into it, the desktop entry's Exec and Icon inside that root, no file
#                      with set-id bits;
#                      the unpacked tool started offscreen in the test lab binds UDP 5001
#                      once its splash is gone.
#   unprivileged-echo  in the test lab, with net.ipv4.ping_group_range "1 0" (Debian's
#                      default), the ping window run by user nobody from beside the unpacked
#                      tool gets no reply before the package's post-install script has run,
#                      and five replies after it, through the unpacked helper. Needs root
#                      (exit 77, skipped, otherwise).
set -euo pipefail

mode=$1 deb=$2 lab_run=$3 ping_run=$4 build_dir=$5
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }
[[ -f "$deb" ]] || fail "no package $deb (build the 'package' target)"

# /var/tmp keeps file capabilities (extended attributes) and lets user nobody in.
work=$(mktemp -d /var/tmp/vorlane-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
root=$work/root
dpkg-deb -x "$deb" "$root"
dpkg-deb -e "$deb" "$work/control"

check_contents() {
    echo "== lintian"
    lintian --fail-on error --display-info --tag-display-limit 0 "$deb" \
        || fail "lintian reports errors"

    echo "== Qt SQL's drivers, plugins that the computed dependencies cannot see"
    local depends recommends
    depends=$(sed -n 's/^Depends: //p' "$work/control/control")
    recommends=$(sed -n 's/^Recommends: //p' "$work/control/control")
    grep -qE '(^|[ ,])libqt6sql6-sqlite([ ,(]|$)' <<<"$depends" \
        || fail "Depends lacks libqt6sql6-sqlite (the journal's driver): $depends"
    grep -qE '(^|[ ,])libqt6sql6-psql([ ,(]|$)' <<<"$recommends" \
        || fail "Recommends lacks libqt6sql6-psql (the team journal's driver): $recommends"
    echo "Depends: $depends"
    echo "Recommends: $recommends"

    echo "== desktop-file-validate, appstreamcli"
    local desktop metainfo
    desktop=$(echo "$root"/usr/share/applications/*.desktop)
    metainfo=$(echo "$root"/usr/share/metainfo/*.metainfo.xml)
    [[ -f "$desktop" && -f "$metainfo" ]] || fail "no desktop entry or metainfo"
    desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli: $metainfo"

    echo "== the build tree, named by no file"
    # An installed program must not lean on the build tree: it is gone on the user's machine,
    # and its path may be anybody's there.
    # Its path as given and as resolved, each in UTF-8 and in UTF-16 (Qt's string literals).
    local file tree named=() trees=("$build_dir")
    [[ "$(realpath "$build_dir")" == "$build_dir" ]] || trees+=("$(realpath "$build_dir")")
    for tree in "${trees[@]}"; do
        printf '%s\n' "$tree"
        printf '%s' "$tree" | iconv -f UTF-8 -t UTF-16LE
        printf '\n'
    done >"$work/build-tree-patterns"
    while IFS= read -r -d '' file; do
        # zgrep reads compressed files uncompressed, and others as they are.
        zgrep -qaF -f "$work/build-tree-patterns" "$file" && named+=("${file#"$root"}")
    done < <(find "$root" -type f -print0)
    (( ${#named[@]} == 0 )) || fail "files that name the build tree ${trees[*]}: ${named[*]}"
    echo "$(find "$root" -type f | wc -l) files, none names ${trees[*]}"

    echo "== RUNPATH"
    local dynamic
    while IFS= read -r -d '' file; do
        [[ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" == '177ELF' ]] || continue
        dynamic=$(readelf -d "$file")
        if grep -E '\((RUNPATH|RPATH)\)' <<<"$dynamic" \
            | grep -qF -e "$build_dir" -e "$source_dir"; then
            fail "${file#"$root"} has a RUNPATH into the build tree"
        fi
        echo "${file#"$root"}: $(grep -cE '\((RUNPATH|RPATH)\)' <<<"$dynamic" || true) RUNPATH entries"
    done < <(find "$root" -type f -print0)

    echo "== set-id bits"
    [[ -z "$(find "$root" -perm /6000)" ]] || fail "files with set-id bits: $(find "$root" -perm /6000)"

    echo "== desktop entry's Exec and Icon"
    local exec icon
    exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [[ "$exec" == /* ]] || exec=/usr/bin/$exec
    [[ -x "$root$exec" && -f "$root$exec" ]] || fail "Exec $exec is not in the package"
    compgen -G "$root/usr/share/icons/hicolor/*/apps/$icon.*" >/dev/null \
        || fail "Icon $icon is not in the package"
    echo "Exec $exec, Icon $(cd "$root" && echo usr/share/icons/hicolor/*/apps/"$icon".*)"

    echo "== vorlane where the window looks for it"
    # The window starts `vorlane journal sync` from ../libexec/vorlane/ of its own folder.
    local cli=$root/usr/libexec/vorlane/vorlane
    [[ -L "$cli" && "$(readlink -f "$cli")" == "$(readlink -f "$root/usr/bin/vorlane")" ]] \
        || fail "usr/libexec/vorlane/vorlane is not a link to usr/bin/vorlane"
    echo "usr/libexec/vorlane/vorlane -> $(readlink "$cli")"

    echo "== the unpacked tool in the test lab"
    "$lab_run" -- env QT_QPA_PLATFORM=offscreen bash -c '
        tool=$1
        "$tool" 2>/dev/null &
        pid=$!
        start=$(date +%s%N)
        bound_after=
        for _ in $(seq 150); do
            kill -0 "$pid" 2>/dev/null || { echo "the tool ended by itself" >&2; exit 1; }
            if ss -Hulnp "sport = :5001" | grep -q "pid=$pid,"; then
                bound_after=$(( ($(date +%s%N) - start) / 1000000 ))
                break
            fi
            sleep 0.1
        done
        [[ -n "$bound_after" ]] || { echo "UDP 5001 not bound within 15 s" >&2; kill "$pid"; exit 1; }
        echo "UDP 5001 bound by pid $pid after $bound_after ms"
        # The splash lasts three seconds and comes first.
        (( bound_after >= 2800 )) || { echo "bound before the splash ended" >&2; kill "$pid"; exit 1; }
        kill "$pid"
        wait "$pid" && status=0 || status=$?
        (( status == 143 )) || { echo "ended with status $status, not by SIGTERM" >&2; exit 1; }
        echo "ended by its pid"
    ' check "$root/usr/bin/vorlane-config" || fail "the unpacked tool in the lab"
}

check_unprivileged_echo() {
    if (( EUID != 0 )); then
        echo "SKIP: setting a file capability and becoming user nobody need root"
        exit 77
    fi
    # The window's code, placed as the installed tool is, finds the unpacked helper.
    cp "$ping_run" "$root/usr/bin/package-ping-run"
    [[ -z "$(getcap -r "$root")" ]] || fail "capabilities before the post-install script"
    "$lab_run" --host peer=10.77.1.2 -- bash -c '
        set -euo pipefail
        root=$1 control=$2
        echo "1 0" >/proc/sys/net/ipv4/ping_group_range
        as_nobody() {
            setpriv --reuid=65534 --regid=65534 --clear-groups \
                env -i QT_QPA_PLATFORM=offscreen "$root/usr/bin/package-ping-run" "$@" 2>/dev/null
        }
        echo "-- before the post-install script"
        before=$(as_nobody 10.77.1.2)
        echo "$before"
        grep -q "Recebidos = 0, Perdidos = 5" <<<"$before" || { echo "replies without the helper" >&2; exit 1; }
        echo "-- post-install script"
        DPKG_ROOT=$root sh "$control/postinst" configure
        caps=$(getcap -r "$root")
        echo "$caps"
        [[ "$caps" == "$root/usr/libexec/vorlane/vorlane-ping-helper cap_net_raw=ep" ]] \
            || { echo "capabilities other than the helper'"'"'s" >&2; exit 1; }
        echo "-- after it"
        after=$(as_nobody 10.77.1.2)
        echo "$after"
        [[ $(grep -c "^Resposta de 10.77.1.2 : bytes=32 time<= [0-9]*ms TTL=64" <<<"$after") == 5 ]] \
            && grep -q "Recebidos = 5, Perdidos = 0" <<<"$after" \
            || { echo "the unprivileged run got no replies" >&2; exit 1; }
    ' check "$root" "$work/control" || fail "unprivileged echo through the installed helper"
}

case "$mode" in
    contents) check_contents ;;
    unprivileged-echo) check_unprivileged_echo ;;
    *) fail "unknown check $mode" ;;
esac
echo "OK: package $mode"
