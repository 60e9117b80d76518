#!/usr/bin/env bash
# Installs the Debian packages a script needs, when missing.
#   tools/install-packages.sh run       building and running the tool (tools/run-sample.sh)
#   tools/install-packages.sh release   that, plus the Windows cross compilers (tools/release.sh)
#   tools/install-packages.sh test      that, plus what both test builds use (tools/test-all.sh)
#   tools/install-packages.sh bench     that, plus what only the benchmark uses (tools/benchmark.sh)
set -euo pipefail

run_packages=(g++ cmake ninja-build)
# The x86_64 compilers with the posix thread model alone (GoogleTest needs
# std::mutex), with their binutils (windres, objdump): not the metapackage
# mingw-w64, which brings the 32-bit and the win32-thread compilers too.
release_packages=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64)
test_packages=(googletest libgtest-dev clang-format python3 strace wine wine64 lsdvd mediainfo locales-all clang
  libclang-rt-14-dev genisoimage xorriso lintian man-db groff-base)
bench_packages=(valgrind time)

wanted=("${run_packages[@]}")
case "${1:-run}" in
  run) ;;
  release) wanted+=("${release_packages[@]}") ;;
  test) wanted+=("${release_packages[@]}" "${test_packages[@]}") ;;
  bench) wanted+=("${release_packages[@]}" "${test_packages[@]}" "${bench_packages[@]}") ;;
  *)
    echo "usage: tools/install-packages.sh run|release|test|bench" >&2
    exit 2 ;;
esac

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
