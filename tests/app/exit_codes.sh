#!/usr/bin/env bash
# The app's exit codes and one-line messages for flag values and requested outputs.
# Usage: exit_codes.sh DUSKHOUSE_BINARY SCENE_FILE
set -u
bin="$1"
scene="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fails=0

# expect CODE PATTERN ARGS...: the run exits with CODE and its error output matches PATTERN.
expect() {
  local code="$1" pattern="$2"
  shift 2
  local err
  err="$("$bin" --data-dir "$work/data" "$@" 2>&1 >/dev/null)"
  local got=$?
  if [ "$got" != "$code" ] || ! grep -Eq -- "$pattern" <<<"$err"; then
    echo "FAIL: duskhouse $* -> exit $got (want $code), output:"
    echo "$err" | tail -3
    fails=$((fails + 1))
  fi
}

accepted='is not accepted \(expected'
expect 2 "--frames: '-5' $accepted a whole number from 0"     --headless --scene "$scene" --frames -5
expect 2 "--frames: '12abc' $accepted"                          --headless --scene "$scene" --frames 12abc
expect 2 "--frames: 'abc' $accepted"                            --headless --scene "$scene" --frames abc
expect 2 "--frames: '99999999999999999999' $accepted"           --headless --scene "$scene" --frames 99999999999999999999
expect 2 "--seed: '-1' $accepted a whole number from 0"         --headless --scene "$scene" --seed -1
expect 2 "--system-memory: '-1' $accepted"                      --headless --scene "$scene" --system-memory -1
expect 2 "--language: 'xx' $accepted a language code"           --headless --scene "$scene" --language xx
expect 2 "--audio: 'bogus' $accepted device, null or loopback"  --headless --scene "$scene" --audio bogus
expect 2 "--light-map-scale: '3' $accepted 1, 2 or 4"           --headless --scene "$scene" --light-map-scale 3
expect 2 "--screenshot: '$work' $accepted"                      --headless --scene "$scene" --screenshot "$work"
expect 2 "--screenshot: '$work/no/such/dir/x.png' $accepted"    --headless --scene "$scene" --screenshot "$work/no/such/dir/x.png"
expect 2 "unknown flag '--bogus'"                               --bogus
expect 2 "--frames needs a value"                               --frames
# Values that are fine.
expect 0 "" --headless --scene "$scene" --frames 2 --seed 18446744073709551615 --language zh-Hant --system-memory 3000
# A screenshot that could not be produced fails the run.
expect 1 "the screenshot was not written" --headless --scene "$scene" --frames 0 --screenshot "$work/zero.png"
expect 0 "" --headless --scene "$scene" --frames 2 --screenshot "$work/ok.png"
[ -s "$work/ok.png" ] || { echo "FAIL: ok.png was not written"; fails=$((fails + 1)); }
# A folder given as a scene says so.
expect 1 "is a folder, not a scene file" --headless --scene "$work" --frames 1
# --help states the ranges.
if ! "$bin" --help | grep -q -- "--frames N.*\[a whole number from 0 to"; then
  echo "FAIL: --help does not state the range of --frames"
  fails=$((fails + 1))
fi

[ "$fails" = 0 ] && echo "all exit-code cases pass"
exit "$fails"
