#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git
  libsqlcipher-dev sqlcipher
  libcurl4-openssl-dev libssl-dev openssl ca-certificates
  nlohmann-json3-dev libfmt-dev libicu-dev libcpp-httplib-dev
  libcairo2-dev libjpeg-dev libpng-dev libpango1.0-dev libfribidi-dev libfontconfig-dev
  fonts-wqy-microhei fonts-dejavu-core fonts-dejavu-extra fonts-noto-color-emoji
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  python3 lld ccache clang libclang-rt-14-dev
)
# Nothing was installed or removed since the last check found them all.
stamp=$(dirname "$0")/../build/deps-checked
if [ -f "$stamp" ] && [ "$stamp" -nt /var/lib/dpkg/status ] && [ "$stamp" -nt "$0" ]; then
  exit 0
fi
# One query for all of them: a query a package costs seconds on every run.
installed=" $(dpkg-query -W -f='${Package}:${Status} ' "${packages[@]}" 2>/dev/null || true) "
missing=()
for p in "${packages[@]}"; do
  [[ $installed == *" $p:install ok installed "* ]] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
mkdir -p "$(dirname "$stamp")" && touch "$stamp"
