#!/bin/sh
# Makes the Debian package with cpack, unpacks it into a temporary root and checks what it installs; then
# starts the unpacked program under Xvfb until its main window shows, and checks that it wrote nothing
# beside itself. With lintian installed, an error of lintian's fails the test.
#   package_test.sh <cpack> <CPackConfig.cmake> <with-xvfb.sh> <company name> <product name>
set -eu
cpack=$1 config=$2 with_xvfb=$3 company=$4 product=$5
for tool in dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing: skipped"; exit 77; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/ornivex-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$cpack" --config "$config" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/ornivex_*.deb)
echo "package: $(basename "$deb")"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libqt6widgets6 libcurl4; do
    case "$depends" in *"$library"*) ;; *) echo "Depends lacks $library"; exit 1 ;; esac
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/ornivex usr/share/applications/ornivex.desktop usr/share/ornivex/license.txt \
    usr/share/metainfo/example.kestral.Ornivex.metainfo.xml usr/share/icons/hicolor/scalable/apps/ornivex.svg \
    usr/share/icons/hicolor/48x48/apps/ornivex.png usr/share/icons/hicolor/256x256/apps/ornivex.png \
    usr/share/man/man1/ornivex.1.gz usr/share/doc/ornivex/copyright \
    usr/share/doc/ornivex/changelog.Debian.gz usr/share/bash-completion/completions/ornivex \
    usr/share/zsh/vendor-completions/_ornivex; do
    [ -f "$root/$file" ] || { echo "missing in the package: /$file"; exit 1; }
done
[ -x "$root/usr/bin/ornivex" ] || { echo "/usr/bin/ornivex is not executable"; exit 1; }

if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$root/usr/share/applications/ornivex.desktop"
fi
if command -v appstreamcli >/dev/null 2>&1; then
    appstreamcli validate --no-net "$root/usr/share/metainfo/example.kestral.Ornivex.metainfo.xml"
fi
if command -v lintian >/dev/null 2>&1; then
    # Warnings are listed and let pass; errors fail.
    lintian --fail-on error --tag-display-limit 0 "$deb" || { echo "lintian reports errors"; exit 1; }
else
    echo "lintian is missing: the package's lint skipped"
fi

# The unpacked program, with a home of its own, until its window shows. It lies beside its installed
# data (usr/bin with usr/share/ornivex), so its settings go to the per-user data folder, never beside it,
# though the temporary root's bin folder can be written.
mkdir "$work/home"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 "$with_xvfb" sh -c '
    "$1" &
    program=$!
    if timeout 30 xdotool search --sync --onlyvisible --name "^$2 - $3\$" >/dev/null; then
        echo "the unpacked program shows its main window"
        status=0
    else
        echo "no main window within 30 s"
        status=1
    fi
    kill "$program" 2>/dev/null
    wait "$program" 2>/dev/null
    exit $status' start "$root/usr/bin/ornivex" "$company" "$product"

beside=$(ls -A "$root/usr/bin")
[ "$beside" = ornivex ] || { echo "written beside the program:" $beside; exit 1; }
[ -f "$work/home/.local/share/$company/$product/settings.ini" ] ||
    { echo "no settings.ini in the per-user data folder"; exit 1; }
echo "settings.ini went to the per-user data folder, nothing beside the program"
