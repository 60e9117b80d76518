#!/usr/bin/env bash
# Builds the download packages from Release builds in their own folders:
#   dist/lemezolv-VERSION-win64.zip           lemezolv.exe, README.txt, CHANGELOG.txt,
#                                             LICENSE.txt, an example Lemezolv.ini
#   dist/lemezolv-VERSION-linux-x86_64.tar.gz bin/lemezolv, share/doc/lemezolv/, share/man/man1/
#   dist/lemezolv_VERSION_amd64.deb           /usr/bin/lemezolv, /usr/share/doc/lemezolv/,
#                                             /usr/share/man/man1/, the lintian override
# The version is the CMake project's. Packages are made by CPack
# (cmake/Packaging.cmake).
#   tools/release.sh                       Release builds in build-release and build-release-win
#                                          (the presets release and release-windows), after
#                                          installing what they need when it is missing
#   tools/release.sh LINUX_BUILD WIN_BUILD packages of two Release builds that are already made
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
mkdir -p "$root/dist"

# package PRESET BUILD_FOLDER: a Release build of the tool alone, and its CPack packages.
package() {
  local preset=$1 build=$2
  cmake -S "$root" --preset "$preset" >/dev/null
  cmake --build "$build" -j "$jobs" --target lemezolv
  rm -rf "$build/packages"
  (cd "$build" && cpack -B "$build/packages" >/dev/null)
  cp "$build"/packages/*.zip "$build"/packages/*.tar.gz "$build"/packages/*.deb "$root/dist/" 2>/dev/null || true
}

# pack BUILD_FOLDER: the CPack packages of a build that is already made.
pack() {
  local build=$1
  if ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt"; then
    echo "release.sh: $build is no Release build" >&2
    exit 1
  fi
  rm -rf "$build/packages"
  (cd "$build" && cpack -B "$build/packages" >/dev/null)
  cp "$build"/packages/*.zip "$build"/packages/*.tar.gz "$build"/packages/*.deb "$root/dist/" 2>/dev/null || true
}

if [ $# -eq 2 ]; then
  pack "$1"
  pack "$2"
else
  # The compilers of both builds: right after tools/run-sample.sh this adds
  # the Windows cross compilers.
  "$root/tools/install-packages.sh" release
  echo "=== Linux release build ==="
  package release "$root/build-release"
  echo "=== Windows release build ==="
  package release-windows "$root/build-release-win"
fi

version=$(sed -n 's/^project(Lemezolv VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
for file in "lemezolv-$version-win64.zip" "lemezolv-$version-linux-x86_64.tar.gz" "lemezolv_${version}_amd64.deb"; do
  if [ ! -f "$root/dist/$file" ]; then
    echo "release.sh: dist/$file was not made" >&2
    exit 1
  fi
  echo "dist/$file"
done
