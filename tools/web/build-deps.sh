#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2, SDL2_image, SDL2_ttf, SDL2_mixer, freetype,
# libxml2) as static WebAssembly libraries from Debian's own source packages, at the versions the native
# build uses, so both draw the same pixels. The result is cached outside the build tree under a key made
# of the emscripten and source versions: only the first build pays for it.
#
#   tools/web/build-deps.sh            builds the cache if missing, prints its prefix
#   tools/web/build-deps.sh --cached   prints the prefix if the cache is complete, else fails
#   CHALK_WEB_DEPS=DIR                 where the caches live (default ~/.cache/chalkstorm/web-deps)
#   CHALK_WEB_JOBS=N                   parallel compile jobs (default: nproc)
set -euo pipefail
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # Debian's emscripten finds node-acorn there

root=${CHALK_WEB_DEPS:-$HOME/.cache/chalkstorm/web-deps}
jobs=${CHALK_WEB_JOBS:-$(nproc)}
say() { echo "web-deps: $*" >&2; }

# Source package and the native development package whose version it must match.
packages=(libsdl2:libsdl2-dev freetype:libfreetype-dev libxml2:libxml2-dev
  libsdl2-image:libsdl2-image-dev libsdl2-ttf:libsdl2-ttf-dev libsdl2-mixer:libsdl2-mixer-dev)

version_of() { dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null || true; }

key="emscripten-$(version_of emscripten)"
for entry in "${packages[@]}"; do
  v=$(version_of "${entry#*:}")
  [ -n "$v" ] || { say "${entry#*:} is not installed (run .ci/install-deps)"; exit 1; }
  key+="_${entry%%:*}-$v"
done
key=$(echo "$key" | tr -c 'A-Za-z0-9._+\n-' '_')
prefix="$root/$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
[ "${1:-}" = "--cached" ] && exit 1

enable_sources() {
  # apt-get source needs deb-src lines; Debian's sources file lists the binary ones only.
  if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    say "enabling Debian's source lines"
    $sudo sed -E 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $sudo tee /etc/apt/sources.list.d/chalkstorm-src.sources >/dev/null
    $sudo apt-get update -qq
  fi
}

# An interrupted build (a CI time budget, a full disk) resumes where it stopped: every library that
# finished is kept in the staging prefix with a stamp.
stage="$prefix.partial"
work="$prefix.work"
mkdir -p "$stage" "$work"
cd "$work"
for entry in "${packages[@]}"; do
  src=${entry%%:*}
  [ -d "src-$src" ] && continue
  enable_sources
  say "fetching $src $(version_of "${entry#*:}")"
  rm -rf "src-$src.tmp"
  mkdir "src-$src.tmp"
  (cd "src-$src.tmp" && apt-get source -qq --download-only "$src=$(version_of "${entry#*:}")" >/dev/null 2>&1 &&
    dpkg-source --no-check -x "$src"_*.dsc tree >/dev/null)
  mv "src-$src.tmp/tree" "src-$src"
  rm -rf "src-$src.tmp"
done

# Every library a static, single-threaded wasm archive; everything found in the staging prefix.
build() {
  local name=$1
  shift
  [ -f "$stage/.built-$name" ] && return
  # An interrupted build folder is kept: ninja goes on where it was stopped.
  say "building $name"
  emcmake cmake -S "src-$name" -B "build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_PREFIX_PATH="$stage" -DCMAKE_FIND_ROOT_PATH="$stage" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"build-$name.log" 2>&1 ||
    { tail -30 "build-$name.log"; exit 1; }
  cmake --build "build-$name" -j "$jobs" >>"build-$name.log" 2>&1 || { tail -30 "build-$name.log"; exit 1; }
  cmake --install "build-$name" >>"build-$name.log" 2>&1 || { tail -30 "build-$name.log"; exit 1; }
  touch "$stage/.built-$name"
}

build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
build freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON
build libxml2 -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_LZMA=OFF \
  -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_THREADS=OFF -DHAVE_PTHREAD_H=0 -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF \
  -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_MODULES=OFF
# The built-in decoders: no libpng, libjpeg, libmpg123 to port.
build libsdl2-image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
  -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_ZLIB=OFF
build libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
build libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_MINIMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_FLAC=OFF \
  -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF \
  -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_CMD=OFF

touch "$stage/.complete"
rm -rf "$prefix"
mv "$stage" "$prefix"
cd /
rm -rf "$work"
say "cached in $prefix"
echo "$prefix"
