#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need; silent when all are present.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libepoxy-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libglx-mesa0
  libglm-dev nlohmann-json3-dev libfmt-dev libsqlite3-dev libcurl4-openssl-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev openssl ca-certificates libimgui-dev
  fonts-dejavu-core xvfb xauth libx11-dev libxtst6
  libvalijson-dev libtinygltf-dev
  clickhouse-server clickhouse-client
  emscripten dpkg-dev tcl make
  chromium
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

((${#missing[@]} == 0)) && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 2
fi

echo "Installing: ${missing[*]}" >&2
apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
