#!/usr/bin/env bash
# The one list of Debian packages the project needs. Sourced by the other scripts;
# installs only what is missing and stays quiet when nothing is.
DH_PACKAGES=(
  g++ cmake ninja-build pkg-config clang-format
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
  libbox2d-dev librecast-dev libopenal-dev
  nlohmann-json3-dev libspdlog-dev libsimdjson-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgl1-mesa-dri libegl-mesa0 libgles2 libepoxy-dev
  librsvg2-bin sox fonts-noto-cjk fonts-dejavu-core
  python3
  xvfb xauth
  dpkg-dev file desktop-file-utils appstream lintian
)

dh_install_deps() {
  dh_install_packages "${DH_PACKAGES[@]}"
}

# Installs those of the given packages that are missing (extra tools: scripts/fuzz).
dh_install_packages() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq >/dev/null
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
