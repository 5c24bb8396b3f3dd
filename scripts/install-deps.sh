#!/bin/sh
# Installs the Debian packages the build, the demo and the tests need. Quiet and quick
# when everything is already there; safe to run any number of times.
set -e
PKGS="g++ cmake make pkg-config python3 python3-dev python3-venv python3-setuptools python3-pip
pybind11-dev libtbb-dev liberfa-dev libeigen3-dev uuid-dev libfmt-dev libgtest-dev
libbenchmark-dev python3-pytest python3-numpy python3-sgp4 python3-astropy python3-erfa"
missing=""
for p in $PKGS; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
