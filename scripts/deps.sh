#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when any is missing.
set -euo pipefail

packages=(
    g++ cmake ninja-build ccache pkg-config
    qtbase5-dev qtbase5-dev-tools fonts-dejavu-core
    libprotobuf-dev protobuf-compiler rapidjson-dev libjsoncpp-dev libsqlite3-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev clang-format
    mingw-w64 wine wine64
    clang libclang-rt-14-dev lld
    python3 unicode-data
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

# Recommended packages are installed too: the Wine run and Qt's fonts rely on some of them.
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
