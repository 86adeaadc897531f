#!/bin/sh
# Runs the fuzz targets one after another: scripts/fuzz.sh [seconds] [target...]
# (default 600 seconds each, every target built in build-fuzz). New inputs go
# to build-fuzz/corpus/<target>, findings to build-fuzz/findings/<target>;
# the starting inputs in fuzz/corpus/<target> are read, never written. Prints the
# executions of each target and fails when any target found something.
set -u
cd "$(dirname "$0")/.."
BUILD=${FUZZ_BUILD:-build-fuzz}
SECS=${1:-600}
[ $# -gt 0 ] && shift
TARGETS="$*"
if [ -z "$TARGETS" ]; then
  TARGETS=$(cd fuzz && ls *_fuzz.cpp | sed 's/\.cpp$//')
fi

status=0
summary=""
for t in $TARGETS; do
  work="$BUILD/corpus/$t"
  found="$BUILD/findings/$t"
  log="$BUILD/logs/$t.log"
  mkdir -p "$work" "$found" "$BUILD/logs"
  echo "== $t: $SECS s"
  "$BUILD/$t" "$work" "fuzz/corpus/$t" -dict=fuzz/split.dict \
    -max_total_time="$SECS" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
    -print_final_stats=1 -artifact_prefix="$found/" >"$log" 2>&1
  rc=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  secs=$(sed -n 's/.*Done \([0-9]*\) runs in \([0-9]*\) second.*/\2/p' "$log" | tail -1)
  line=$(printf '%-14s rc=%d executions=%s seconds=%s' "$t" "$rc" "${execs:-?}" "${secs:-?}")
  echo "$line"
  summary="$summary$line\n"
  if [ $rc -ne 0 ]; then
    status=1
    grep -E 'ERROR|SUMMARY|check failed|Test unit written' "$log" | head -5
  fi
done
printf '\n%b' "$summary"
exit $status
