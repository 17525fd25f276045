#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
set -euo pipefail
# Build: cmake with Ninja or make. Tests: Xvfb with xdpyinfo, xdotool and ImageMagick's import for the
# real-window tests; dpkg-dev and file for the package (cpack -G DEB); desktop-file-utils and appstream
# check its desktop entry and metainfo, lintian the whole package; clang and its runtime build the
# fuzzers; nginx serves HTTP/2 to the engine's tests; libsecret keeps a proxy's password in the desktop's
# secret store; Qt's Linguist tools build the translations, and Qt's own translate its standard dialogs;
# bash-completion and zsh try the shell completions.
packages=(cmake ninja-build make g++ pkg-config binutils qt6-base-dev libcurl4-openssl-dev libssl-dev
    zlib1g-dev libgtest-dev clang-format openssl ca-certificates xvfb xauth x11-utils xdotool imagemagick
    dpkg-dev file desktop-file-utils appstream lintian libbenchmark-dev clang libclang-rt-14-dev nginx libsqlite3-dev
    libsecret-1-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n bash-completion zsh)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
