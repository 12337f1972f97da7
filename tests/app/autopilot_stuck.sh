#!/usr/bin/env bash
# An autopilot given too little time for the first stretch of the test house exits 1
# and names the piece it was in.
# Usage: autopilot_stuck.sh DUSKHOUSE_BINARY DATA_DIR
set -u
out="$("$1" --headless --autopilot --scene StreamTest --autopilot-piece-seconds 2 --data-dir "$2" 2>/dev/null)"
code=$?
if [ "$code" != 1 ] || ! grep -q "autopilot: stuck in StreamTest_0 (no way on after 2 s of play)" <<<"$out"; then
  echo "FAIL: exit $code, output:"
  echo "$out" | tail -3
  exit 1
fi
