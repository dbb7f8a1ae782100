#!/usr/bin/env bash
# Set-up, build, play and test on a Debian machine.
#   tools/dev.sh play [ARGS...]   install what is missing, build the game only (no tests), start it
#   tools/dev.sh test             install what is missing, build, run every test (release and ASan+UBSan),
#                                 then the ad and configuration tests under ThreadSanitizer
#   tools/dev.sh fuzz [SECONDS]   build the fuzz targets (clang-14) and run each on its corpus (60 s each)
#   tools/dev.sh monkey [ARGS...] random input into every scene of a pack (--pack, default farm) under ASan+UBSan
#   tools/dev.sh ci               checks that the packs' JSON files are in the canonical form of
#                                 tools/ft_format (FT_CHECK_FORMAT=0 skips it), then the tests, a short
#                                 monkey run in each pack and a minute of fuzzing per target (what CI runs)
#   tools/dev.sh format [--check] write (or check) the packs' JSON files in canonical form
#   tools/dev.sh deps             only install what is missing
set -euo pipefail
# The sanitizer builds' leak check (see the test step).
ASAN_LEAKS="detect_leaks=1:intercept_tls_get_addr=0"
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

build() {  # build PRESET [TARGET...]: every target of the preset, or only those named
  local preset=$1
  shift
  cmake --preset "$preset" >/dev/null
  if [ $# -gt 0 ]; then
    cmake --build --preset "$preset" -j "$(jobs)" --target "$@"
  else
    cmake --build --preset "$preset" -j "$(jobs)"
  fi
}

# Each fuzz target with its corpus; new inputs go to a scratch folder, never into the repository.
fuzz() {  # fuzz SECONDS
  build fuzz
  local scratch
  scratch=$(mktemp -d)
  local target corpus
  for pair in scene:corpus project:corpus_project assets:corpus_assets gameplay:corpus_gameplay; do
    target=${pair%%:*}
    corpus=${pair#*:}
    mkdir -p "$scratch/$target" build/fuzz/artifacts
    echo "fuzz_$target: $1 s on tools/fuzz/$corpus"
    TMPDIR="$scratch" build/fuzz/tools/fuzz/fuzz_"$target" -max_total_time="$1" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix=build/fuzz/artifacts/ -dict=tools/fuzz/scene.dict -print_final_stats=1 "$scratch/$target" "tools/fuzz/$corpus"
  done
  rm -rf "$scratch"
}

monkey() {
  build asan
  python3 tools/monkey.py --binary build/asan/fieldtown "$@"
}

case "${1:-play}" in
  deps) deps ;;
  play)
    shift || true
    deps
    # Only the program: the tests, benchmarks and tools come with `test`.
    build release fieldtown
    exec build/release/fieldtown "$@"
    ;;
  test)
    deps
    build release
    ctest --preset release -j "$(jobs)"
    # The same tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
    build asan
    # LeakSanitizer's own stop-the-world tracer now and then crashes at exit while it reads the
    # dynamic thread-local blocks of the GL driver's idle threads ("LeakSanitizer has encountered
    # a fatal error", not a leak report). It is told not to follow those blocks
    # (intercept_tls_get_addr=0, $ASAN_LEAKS); should the tracer crash all the same, the failed
    # tests run once more, and must pass then.
    if ! ASAN_OPTIONS="$ASAN_LEAKS" ctest --preset asan -j "$(jobs)"; then
      grep -q "LeakSanitizer has encountered a fatal error" build/asan/Testing/Temporary/LastTest.log || exit 1
      echo "asan: LeakSanitizer's tracer crashed; running the failed tests once more"
      ASAN_OPTIONS="$ASAN_LEAKS" ctest --preset asan --rerun-failed -j "$(jobs)"
    fi
    # The ad networks and the configuration service call back from threads of their own: their
    # tests (only those: tests/ads) once more under ThreadSanitizer.
    build tsan
    ctest --preset tsan -j "$(jobs)"
    ;;
  fuzz)
    deps
    fuzz "${2:-60}"
    ;;
  monkey)
    shift
    deps
    monkey "$@"
    ;;
  format)
    shift
    deps
    python3 tools/ft_format "$@"
    ;;
  ci)
    if [ "${FT_CHECK_FORMAT:-1}" = 1 ]; then
      deps
      echo "format: checking the packs' JSON files (tools/ft_format --check)"
      python3 tools/ft_format --check
    fi
    "$0" test
    monkey --rounds 1 --steps 150
    monkey --pack city --rounds 1 --steps 150
    # A minute for each fuzz target on its corpus. On a machine so slow that the tests alone took
    # FT_CI_FUZZ_AFTER seconds (35 minutes), the fuzz step is left out with a line saying so, to keep
    # the whole run inside CI's hour.
    if [ "$SECONDS" -lt "${FT_CI_FUZZ_AFTER:-2100}" ]; then
      fuzz "${FT_CI_FUZZ_SECONDS:-60}"
    else
      echo "fuzz: left out: the tests took ${SECONDS} s (over ${FT_CI_FUZZ_AFTER:-2100} s); run tools/dev.sh fuzz"
    fi
    ;;
  *) echo "usage: tools/dev.sh play|test|fuzz|monkey|ci|format|deps" >&2; exit 2 ;;
esac
