#!/usr/bin/env bash
# Builds the fuzz targets with clang (build-fuzz, or $VELMORANTH_FUZZ_BUILD_DIR) and runs every
# one of them, all at once, for the given number of seconds each (default 300), starting from its
# seed corpus in tests/fuzz/corpus. Any finding (crash, sanitizer report, failed property, leak,
# time-out, running out of memory) fails the run; the input that caused it is kept in the build
# folder and named in the output. Further arguments name the targets to run (default: all).
#
#   scripts/fuzz.sh [seconds] [target...]
# Limit the cores with taskset, for example: taskset -c 0-5 scripts/fuzz.sh 600
# VELMORANTH_FUZZ_SEED=N fixes libFuzzer's random seed, so that a short run tries the same inputs
# each time (the test command does this; a longer run on demand explores with a fresh seed).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORANTH_FUZZ_BUILD_DIR:-$here/build-fuzz}
seconds=${1:-300}
shift || true
[[ $seconds =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || { echo "usage: ${0##*/} [seconds] [target...]" >&2; exit 2; }

CC=clang CXX=clang++ VELMORANTH_BUILD_DIR=$build "$here/scripts/build.sh" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORANTH_FUZZ=ON -DVELMORANTH_SANITIZE=

targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < "$build/fuzz-targets.txt"

# Allocations above 1 GiB fail as on a machine without the memory: the code must then refuse, not
# crash. Leaks count as findings.
export ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=1024:detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$here/tests/fuzz/ubsan.supp
export VELMORANTH_SECRET_SERVICE=none

seedOption=()
[ -z "${VELMORANTH_FUZZ_SEED:-}" ] || seedOption=(-seed="$VELMORANTH_FUZZ_SEED")

runs=$build/fuzz-runs
pids=()
for t in "${targets[@]}"; do
  program=$build/tests/fuzz/velmoranth_fuzz_$t
  [ -x "$program" ] || { echo "fuzz: no target $t" >&2; exit 2; }
  work=$runs/$t
  rm -rf "$work"; mkdir -p "$work/corpus"
  # A few kilobytes can claim minutes of sound: above 64 MiB the loader's allocation fails, which
  # it must survive, and the time goes to the decoders rather than to clearing memory.
  limits=$ASAN_OPTIONS
  [ "$t" != sound_loader ] || limits=${ASAN_OPTIONS/max_allocation_size_mb=1024/max_allocation_size_mb=64}
  # Each target in a private HOME of its own (the store's targets write its files there).
  ASAN_OPTIONS=$limits "$here/tests/with-secret-service.sh" "$program" "${seedOption[@]}" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 \
    -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "$here/tests/fuzz/corpus/$t" \
    >"$work/log" 2>&1 &
  pids+=($!)
done
echo "fuzz: running ${#targets[@]} targets for $seconds s each (logs in $runs)"

failed=0
printf 'fuzz: %-18s %-8s %12s %10s %8s\n' target result executions "exec/s" corpus
for i in "${!targets[@]}"; do
  t=${targets[$i]}; work=$runs/$t
  if wait "${pids[$i]}"; then result=ok; else result=FAILED; failed=1; fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
  rate=$( (grep -oE 'exec/s: [0-9]+' "$work/log" || true) | tail -n 1 | cut -d' ' -f2)
  printf 'fuzz: %-18s %-8s %12s %10s %8s\n' "$t" "$result" "${execs:-?}" "${rate:-?}" "$(ls "$work/corpus" | wc -l)"
done
for t in "${targets[@]}"; do
  work=$runs/$t
  if ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* >/dev/null 2>&1 ||
     grep -q -E '^==[0-9]+==ERROR|fuzz property failed|^SUMMARY: ' "$work/log"; then
    failed=1
    echo "--- $t: $(ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* 2>/dev/null | tr '\n' ' ')"
    grep -E -A25 'fuzz property failed|^==[0-9]+==ERROR|runtime error' "$work/log" | head -n 40
  fi
done
exit $failed
