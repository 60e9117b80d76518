#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing.
#   tools/install-packages.sh run    what building and running the tool needs
#   tools/install-packages.sh test   that, plus both test builds' needs
set -euo pipefail

run_packages=(g++ cmake ninja-build)
test_packages=(googletest libgtest-dev clang-format python3 strace valgrind mingw-w64 g++-mingw-w64-x86-64-posix wine wine64 lsdvd mediainfo locales-all clang libclang-rt-14-dev time genisoimage xorriso lintian man-db groff-base)

wanted=("${run_packages[@]}")
if [ "${1:-run}" = test ]; then
  wanted+=("${test_packages[@]}")
fi

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "All ${#wanted[@]} packages are installed."
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
