#!/usr/bin/env bash
# A build given a folder of build-time tools runs those and builds none of its own; a
# folder without them stops the configure with a line naming the folder and the tool.
# Usage: host_tools.sh SOURCE_DIR TOOLS_DIR SCRATCH_DIR
set -u
src="$1" tools="$2" scratch="$3"
rm -rf "$scratch"
fail() {
  echo "FAIL: $*"
  exit 1
}
cmake -S "$src" -B "$scratch/given" -G Ninja -DDH_BUILD_TESTS=OFF -DDH_BUILD_BENCH=OFF \
  -DDH_HOST_TOOLS="$tools" >"$scratch.log" 2>&1 || fail "configure with DH_HOST_TOOLS=$tools: $(tail -3 "$scratch.log")"
if ninja -C "$scratch/given" -t targets all | grep -Eq '^(dh_soundgen|dh_atlas_pack):'; then
  fail "the build still builds its own tools"
fi
for tool in dh_soundgen dh_atlas_pack; do
  grep -q "$tools/$tool" "$scratch/given/build.ninja" || fail "$tool from $tools is never run"
done
out="$(cmake -S "$src" -B "$scratch/missing" -G Ninja -DDH_BUILD_TESTS=OFF -DDH_BUILD_BENCH=OFF \
  -DDH_HOST_TOOLS="$scratch/none" 2>&1)" && fail "a folder without the tools was accepted"
grep -q "there is no dh_soundgen in that folder" <<<"$(tr -s ' \n' ' ' <<<"$out")" || fail "unclear message: $out"
rm -rf "$scratch" "$scratch.log"
