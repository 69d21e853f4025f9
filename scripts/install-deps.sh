#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests use.
# Idempotent: when everything is present it only asks dpkg and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools libqt6sql6-ibase libqt6sql6-sqlite libsqlite3-dev
  qt6-charts-dev qt6-serialport-dev libqt6opengl6-dev
  firebird3.0-server-core firebird3.0-utils firebird-dev libfbclient2
  firebird3.0-server firebird3.0-examples
  libcurl4-openssl-dev libcpp-httplib-dev libssl-dev
  libxml2-dev libxml2-utils xsltproc openssl
  nlohmann-json3-dev libzip-dev libxlsxwriter-dev libzint-dev libfreexl-dev
  libcups2-dev cups cups-client cups-bsd
  googletest libgtest-dev libgmock-dev libbenchmark-dev librapidcheck-dev
  socat poppler-utils fonts-dejavu-core qt6-translations-l10n
  xvfb xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# A server package must not try to start its service during install on a machine without a service manager.
if [[ ! -e /usr/sbin/policy-rc.d ]]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
  $SUDO chmod +x /usr/sbin/policy-rc.d
  remove_policy=1
fi
$SUDO apt-get update -qq || true
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
if [[ -n "${remove_policy:-}" ]]; then $SUDO rm -f /usr/sbin/policy-rc.d; fi
