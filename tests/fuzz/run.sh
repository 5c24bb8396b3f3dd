#!/bin/bash
# Builds the fuzz harnesses (make fuzz) and runs each for a given time, several at once, then
# prints the executions and findings of each.
#
#   tests/fuzz/run.sh SECONDS [HARNESS ...]      (default: every harness)
#
# Environment:
#   JOBS=4          harnesses run at the same time (each uses one core)
#   KEEP_GOING=1    fuzz on after a finding (libFuzzer fork mode) instead of stopping at it
#   FUZZ_BUILD=dir  build directory (default build-fuzz)
#
# Each harness works in $FUZZ_BUILD/work/<harness>/: corpus/ grows from the seeds in
# tests/fuzz/<harness>/corpus (which are not written to), artifacts/ receives the inputs of
# findings (crash-*, leak-*, timeout-*, oom-*), log.txt the output. Reproduce a finding with
#   $FUZZ_BUILD/tests/fuzz/fuzz_<harness> <artifact file>
set -euo pipefail

ALL_HARNESSES="tle b3 sensor tcon catalog dates"
SECONDS_EACH=${1:?usage: tests/fuzz/run.sh SECONDS [HARNESS ...]}
shift
HARNESSES=${*:-$ALL_HARNESSES}
JOBS=${JOBS:-4}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${FUZZ_BUILD:-build-fuzz}
case $BUILD in /*) ;; *) BUILD=$ROOT/$BUILD ;; esac

make -C "$ROOT" --no-print-directory fuzz FUZZ_BUILD="$BUILD" JOBS="$JOBS"

# Longest input worth trying per harness (default: libFuzzer's own choice).
max_len() {
  case $1 in
    tle) echo 512 ;;
    dates) echo 256 ;;
    *) echo 8192 ;;
  esac
}

run_one() {
  local h=$1 dir=$BUILD/work/$1
  rm -rf "$dir/artifacts"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  local mode=()
  [ "${KEEP_GOING:-0}" = 1 ] && mode=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  "$BUILD/tests/fuzz/fuzz_$h" "${mode[@]}" -max_total_time="$SECONDS_EACH" -timeout=10 \
    -rss_limit_mb=2048 -max_len="$(max_len "$h")" -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/" "$dir/corpus" "$ROOT/tests/fuzz/$h/corpus" \
    >"$dir/log.txt" 2>&1 || true
}

running=0
for h in $HARNESSES; do
  [ -x "$BUILD/tests/fuzz/fuzz_$h" ] || { echo "no harness '$h' (have: $ALL_HARNESSES)" >&2; exit 2; }
  if [ "$running" -ge "$JOBS" ]; then
    wait -n
    running=$((running - 1))
  fi
  echo "fuzzing $h for ${SECONDS_EACH}s"
  run_one "$h" &
  running=$((running + 1))
done
wait

# Executions: the final statistics of a plain run, or the last status line of fork mode
# ("#N: cov: ...").
status=0
printf '\n%-8s %14s %10s %9s  %s\n' harness executions exec/s findings artifacts
for h in $HARNESSES; do
  dir=$BUILD/work/$h
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log.txt" | tail -1)
  [ -n "$execs" ] || execs=$(sed -n 's/^#\([0-9]*\): cov:.*/\1/p' "$dir/log.txt" | tail -1)
  execs=${execs:-0}
  findings=$(find "$dir/artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' \) | wc -l)
  printf '%-8s %14s %10s %9s  %s\n' "$h" "$execs" "$((execs / SECONDS_EACH))" "$findings" "$dir/artifacts"
  [ "$findings" -eq 0 ] || status=1
done
exit $status
