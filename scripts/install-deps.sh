#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang clang-format git
  libevent-dev libspdlog-dev libfmt-dev nlohmann-json3-dev rapidjson-dev
  libjsoncpp-dev libtinyxml2-dev libprotobuf-dev protobuf-compiler
  libsqlite3-dev sqlite3 libcpp-httplib-dev libwebsockets-dev libssl-dev openssl
  libcurl4-openssl-dev zlib1g-dev liblz4-dev libusb-1.0-0-dev uuid-dev
  libminizip-dev libarchive-dev libmosquitto-dev mosquitto
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev libjpeg-dev
  python3 python3-pytest jq unzip zip curl tshark imagemagick edid-decode libxml2-utils binutils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  echo "wireshark-common wireshark-common/install-setuid boolean false" | $SUDO debconf-set-selections || true
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
