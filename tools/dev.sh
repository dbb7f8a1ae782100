#!/usr/bin/env bash
# Set-up, build, play and test on a Debian machine.
#   tools/dev.sh play [ARGS...]   install what is missing, build, start the game
#   tools/dev.sh test             install what is missing, build, run every test (release and ASan+UBSan),
#                                 then the ad and configuration tests under ThreadSanitizer
#   tools/dev.sh deps             only install what is missing
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t PACKAGES < <(grep -v -e '^#' -e '^[[:space:]]*$' tools/packages.txt)

deps() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

jobs() { nproc 2>/dev/null || echo 2; }

build() {  # build PRESET
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$(jobs)"
}

case "${1:-play}" in
  deps) deps ;;
  play)
    shift || true
    deps
    build release
    exec build/release/fieldtown "$@"
    ;;
  test)
    deps
    build release
    ctest --preset release -j "$(jobs)"
    # The same tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
    build asan
    ASAN_OPTIONS=detect_leaks=1 ctest --preset asan -j "$(jobs)"
    # The ad networks and the configuration service call back from threads of their own: their
    # tests (only those: tests/ads) once more under ThreadSanitizer.
    build tsan
    ctest --preset tsan -j "$(jobs)"
    ;;
  *) echo "usage: tools/dev.sh play|test|deps" >&2; exit 2 ;;
esac
