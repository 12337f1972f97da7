#!/usr/bin/env bash
# The game as a player gets it: installed into a prefix, and unpacked from the .deb,
# each run from somewhere else (a fresh HOME, another current folder, nothing of the
# build tree beside it), plays headless by the autopilot from the logo to the ending; the
# package passes lintian without an error.
# Usage: installed_game.sh BUILD_DIR SOURCE_DIR VERSION SANITIZED(0|1)
set -u
build="$1" source="$2" version="$3" sanitized="$4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fails=0
fail() {
  echo "FAIL: $*"
  fails=$((fails + 1))
}

cmake --install "$build" --prefix "$work/prefix" --strip >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb="$(ls "$work"/cpack/duskhouse_*.deb)"
# Lintian takes a while: it reads the package while the games play.
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 &
lintian_pid=$!
dpkg -x "$deb" "$work/deb" || exit 1
depends="$(dpkg-deb -f "$deb" Depends)"
for pkg in libsdl2-2.0-0 libopenal1 fonts-noto-cjk; do
  grep -q "$pkg" <<<"$depends" || fail "the package does not depend on $pkg: $depends"
done

mkdir -p "$work/elsewhere"
n=0
for game in "$work/prefix/games/duskhouse" "$work/deb/usr/games/duskhouse"; do
  n=$((n + 1))
  [ -x "$game" ] || { fail "$game is missing"; continue; }
  share="$(dirname "$game")/../share"
  [ -f "$share/duskhouse/scenes/InGame.json" ] || fail "$share/duskhouse has no scenes"
  desktop-file-validate "$share/applications/com.duskhouse.game.desktop" || fail "the desktop entry"
  appstreamcli validate --no-net "$share/metainfo/com.duskhouse.game.metainfo.xml" >"$work/as.log" 2>&1 ||
    fail "the AppStream metadata: $(cat "$work/as.log")"
  [ -f "$share/icons/hicolor/256x256/apps/com.duskhouse.game.png" ] || fail "no 256 px icon"
  [ -f "$share/man/man6/duskhouse.6.gz" ] || fail "no manual page"
  # No folder of the build machine in the binary. A sanitizer build keeps its source files'
  # paths for its reports (the engine's headers through its include root in the build): those
  # alone are let through there.
  machine="$(strings "$game" | grep -F -e "$source" -e "$build")"
  if [ "$sanitized" = 1 ]; then
    machine="$(grep -vE "^($source/src|$build/generated|$build/include/engine)/[A-Za-z0-9_/.+-]+\.(cpp|h)\$" <<<"$machine")"
  fi
  [ -z "$machine" ] || fail "$game names the build machine's folders: $(head -2 <<<"$machine")"
  home="$work/home$n"
  mkdir -p "$home"
  got="$(cd "$work/elsewhere" && env -u XDG_DATA_HOME HOME="$home" "$game" --version)"
  [ "$got" = "duskhouse $version" ] || fail "$game --version printed '$got'"
  out="$(cd "$work/elsewhere" && env -u XDG_DATA_HOME HOME="$home" "$game" --headless --autopilot 2>&1)"
  code=$?
  if [ "$code" != 0 ] || ! grep -q "autopilot: reached the end of InGame" <<<"$out"; then
    fail "$game --headless --autopilot exited $code: $(tail -3 <<<"$out")"
  fi
  [ -f "$home/.local/share/duskhouse/settings.json" ] || fail "$game stored nothing in $home/.local/share/duskhouse"
  # A file the game cannot find is a warning or an error in the log.
  if grep -qE "\[(warning|error)\]" <<<"$out"; then
    fail "$game logged: $(grep -E "\[(warning|error)\]" <<<"$out" | head -3)"
  fi
done
wait "$lintian_pid" || fail "lintian reports errors: $(grep -E '^E:' "$work/lintian.log" | head -5)"
exit $((fails > 0))
