#!/usr/bin/env bash
# Installs what is missing, builds and runs every test through CTest:
#   1. the normal build: unit, gui, keyring (a private keyring, tools/with-keyring.sh) and net tests
#   2. an AddressSanitizer + UndefinedBehaviorSanitizer build: the unit tests again
#   3. a ThreadSanitizer build: the unit and net tests again
#   4. a libFuzzer build (clang): each fuzz target for a bounded time
# Options: --quick runs step 1 only. Exits non-zero when any test fails.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
quick=0
for a in "$@"; do
  case $a in
    --quick) quick=1 ;;
    *) echo "unknown option: $a (use --quick)" >&2; exit 2 ;;
  esac
done

"$root/tools/setup.sh" || exit 1

passed=0
failed=0
status=0
logdir=$(mktemp -d)
trap 'rm -rf "$logdir"' EXIT

# run_ctest NAME DIR [ctest options...]: runs CTest in a build folder and adds up its results
run_ctest() {
  local name=$1 dir=$2
  shift 2
  echo "=== $name"
  (cd "$dir" && ctest --output-on-failure "$@") 2>&1 | tee "$logdir/$name.log"
  local rc=${PIPESTATUS[0]}
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$logdir/$name.log" | tail -1)
  if [[ -n $line ]]; then
    local bad total
    bad=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
    failed=$((failed + bad))
    passed=$((passed + total - bad))
  fi
  if ((rc != 0)); then
    status=1
    [[ -z $line ]] && failed=$((failed + 1))
  fi
}

build() {
  echo "=== building $1"
  if ! "$root/tools/build.sh" "$@"; then
    echo "build of $1 failed" >&2
    status=1
    failed=$((failed + 1))
    return 1
  fi
}

build "$root/build" && run_ctest normal "$root/build"

if ((quick == 0)); then
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
  build "$root/build-asan" -DCENTINEX_SANITIZE=address,undefined -DCENTINEX_BUILD_APP=OFF -DCENTINEX_BUILD_BENCH=OFF \
    && run_ctest sanitizers "$root/build-asan" -L unit

  # die_after_fork=0: the mail and watchdog tests start helper programs (an SMTP
  # server, ip) through QProcess; TSan would otherwise stop at the fork of a
  # process that has threads, although the child only executes another program.
  build "$root/build-tsan" -DCENTINEX_SANITIZE=thread -DCENTINEX_BUILD_APP=OFF -DCENTINEX_BUILD_BENCH=OFF \
    && TSAN_OPTIONS="suppressions=$root/tests/tsan.supp:exitcode=66:die_after_fork=0" \
      run_ctest threads "$root/build-tsan" -L "unit|net"

  if command -v clang++ >/dev/null; then
    CXX=clang++ build "$root/build-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCENTINEX_FUZZ=ON -DCENTINEX_BUILD_TESTS=OFF \
      -DCENTINEX_BUILD_APP=OFF -DCENTINEX_BUILD_BENCH=OFF \
      && run_ctest fuzz "$root/build-fuzz" -L fuzz
  else
    echo "=== fuzz: skipped, clang++ is not installed"
  fi
fi

echo
echo "total: $passed passed, $failed failed"
exit $status
