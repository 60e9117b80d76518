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

# An ordinary user installs through sudo (which asks for the user's password
# once); sudo clears the environment, so the front end is set behind it.
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-packages.sh: missing: ${missing[*]}" >&2
    echo "install-packages.sh: run it as root, or install sudo and give this user the right to use it" >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
