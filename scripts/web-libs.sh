#!/usr/bin/env bash
# The libraries of the browser build: Debian source packages, built with Emscripten into
# one static prefix. scripts/web runs this inside the toolchain folder; the prefix is
# keyed by this file, so a change to the list or a recipe rebuilds it, nothing else does.
#
#   web-libs.sh list                 the source packages, one a line
#   web-libs.sh build SRC PREFIX     build every package unpacked under SRC into PREFIX
set -euo pipefail

# Debian 12 sources: the same versions the desktop build links.
DH_WEB_SOURCES=(
  libsdl2 libsdl2-image freetype libsdl2-ttf box2d recastnavigation
  fmtlib spdlog simdjson nlohmann-json3 openssl
)

jobs="${DH_WEB_JOBS:-4}"

# One CMake project: configure, build and install into the prefix, Release, static.
cmake_lib() {
  local src="$1"
  shift
  local b="$work/build-$(basename "$src")"
  rm -rf "$b"
  emcmake cmake -S "$src" -B "$b" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >"$b.log" 2>&1 ||
    {
      tail -30 "$b.log"
      echo "web-libs: configuring $(basename "$src") failed (log: $b.log)" >&2
      return 1
    }
  cmake --build "$b" -j "$jobs" >>"$b.log" 2>&1 && cmake --install "$b" >>"$b.log" 2>&1 ||
    {
      tail -30 "$b.log"
      echo "web-libs: building $(basename "$src") failed (log: $b.log)" >&2
      return 1
    }
}

one() {
  local pkg="$1"
  local dir
  dir=$(find "$srcroot" -mindepth 1 -maxdepth 1 -type d -name "${pkg}-[0-9]*" | head -1)
  [ -n "$dir" ] || {
    echo "web-libs: no unpacked source for $pkg under $srcroot" >&2
    return 1
  }
  local t0=$SECONDS
  case "$pkg" in
    libsdl2)
      # The Emscripten video, audio and joystick backends; no threads in this build.
      cmake_lib "$dir" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF ;;
    libsdl2-image)
      # stb_image reads PNG; nothing else is needed.
      cmake_lib "$dir" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
        -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF \
        -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
        -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF \
        -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF ;;
    freetype)
      # The game shapes no text: no HarfBuzz, and no compressed or bitmap-font extras.
      cmake_lib "$dir" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_ZLIB=ON ;;
    libsdl2-ttf)
      cmake_lib "$dir" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF ;;
    box2d)
      cmake_lib "$dir" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF ;;
    recastnavigation)
      cmake_lib "$dir" -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF \
        -DRECASTNAVIGATION_EXAMPLES=OFF ;;
    fmtlib)
      cmake_lib "$dir" -DFMT_DOC=OFF -DFMT_TEST=OFF ;;
    spdlog)
      # Debian's source drops the bundled fmt: the one above is used.
      cmake_lib "$dir" -DSPDLOG_FMT_EXTERNAL=ON -DSPDLOG_BUILD_EXAMPLE=OFF -DSPDLOG_BUILD_TESTS=OFF \
        -DSPDLOG_BUILD_BENCH=OFF ;;
    simdjson)
      cmake_lib "$dir" -DSIMDJSON_JUST_LIBRARY=ON -DSIMDJSON_DEVELOPER_MODE=OFF -DSIMDJSON_ENABLE_THREADS=OFF ;;
    nlohmann-json3)
      cmake_lib "$dir" -DJSON_BuildTests=OFF ;;
    openssl)
      # libcrypto only (the receipt check), portable C. Configure takes emcc as the
      # compiler and a cross prefix of "em"; the prefix is cleared at make time.
      local b="$work/build-openssl"
      rm -rf "$b" && cp -a "$dir" "$b"
      (
        cd "$b"
        emconfigure ./Configure linux-generic32 no-asm no-shared no-threads no-dso no-engine no-tests \
          no-ui-console no-afalgeng no-async --prefix="$prefix" --libdir=lib --openssldir=/ssl
        emmake make -j "$jobs" CROSS_COMPILE= build_generated libcrypto.a
        emmake make CROSS_COMPILE= install_dev
      ) >"$b.log" 2>&1 || {
        tail -30 "$b.log"
        echo "web-libs: building openssl failed (log: $b.log)" >&2
        return 1
      }
      ;;
    *)
      echo "web-libs: no recipe for $pkg" >&2
      return 1
      ;;
  esac
  echo "  $pkg $(basename "$dir") in $((SECONDS - t0)) s"
}

case "${1:-}" in
  list)
    printf '%s\n' "${DH_WEB_SOURCES[@]}"
    ;;
  build)
    srcroot="$2"
    prefix="$3"
    work="$srcroot/work"
    mkdir -p "$work" "$prefix"
    for p in "${DH_WEB_SOURCES[@]}"; do one "$p"; done
    ;;
  *)
    echo "usage: web-libs.sh list | build SRC PREFIX" >&2
    exit 2
    ;;
esac
