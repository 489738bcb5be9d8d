#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang-format
  clang-14 libclang-rt-14-dev
  qt6-base-dev qt6-svg-dev qt6-connectivity-dev
  nlohmann-json3-dev libsimdjson-dev libpolyclipping-dev libqrcodegencpp-dev
  libfontconfig-dev libfreetype-dev libharfbuzz-dev
  libsqlite3-dev libstb-dev libpng-dev zlib1g-dev libcurl4-openssl-dev libssl-dev uuid-dev
  libicu-dev libpcre2-dev
  libgtest-dev libgmock-dev libbenchmark-dev locales
  dbus-daemon xvfb xauth fonts-dejavu-core fonts-wqy-microhei fonts-tlwg-loma-ttf fonts-liberation2
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
