#!/usr/bin/env bash
# Installs everything the build needs on a fresh Debian 12 machine. Safe to run again: each step
# checks what is already there. Downloads are kept in a cache outside the checkout so that fresh
# clones on the same machine skip them.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cache=${VELMORANTH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmoranth}
juceVersion=9.0.4
aideVersion=8.0.6+ds-2
mkdir -p "$cache"

say() { printf 'setup: %s\n' "$*"; }
die() { printf 'setup: error: %s\n' "$*" >&2; exit 1; }

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# --- Debian 12 packages --------------------------------------------------------------------------
packages=(build-essential cmake pkg-config libasound2-dev libcurl4-openssl-dev libfreetype-dev
  libfontconfig1-dev libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev libxext-dev libxinerama-dev
  libxrandr-dev libxcursor-dev libgl-dev libflac-dev libvorbis-dev libogg-dev libopus-dev
  libopusfile-dev libopusenc-dev libpng-dev libjpeg-dev libwebp-dev zlib1g-dev librubberband-dev
  libzita-resampler-dev libsoxr-dev libgtest-dev libbenchmark-dev dpkg-dev xvfb xauth sox libsox-fmt-base libsecret-1-dev dbus
  gnome-keyring imagemagick mkcert zenity xdotool xclip python3-fastapi python3-uvicorn python3-argon2
  python3-pytest python3-httpx python3-numpy clang libclang-rt-14-dev
  ${VELMORANTH_EXTRA_PACKAGES:-})
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  say "installing ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi

# --- A private apt configuration for the JUCE packages ------------------------------------------
# JUCE 9 is only in Debian unstable, and juceaide comes from trixie's 8.0.6 source package. The
# machine's own apt setup is never touched: a temporary list and state folder are used instead,
# pointing at the same mirror that the machine already uses.
mirror() {
  local m
  m=$(grep -hE '^(URIs:|deb )' /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null |
      grep -v security | grep -oE 'https?://[^ ]+/debian' | head -n 1 || true)
  [ -n "$m" ] || die "cannot find the Debian mirror in the machine's apt sources"
  printf '%s\n' "$m"
}

aptdir=$cache/apt
private_apt() {
  mkdir -p "$aptdir/lists/partial" "$aptdir/archives/partial"
  local m keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  m=$(mirror)
  cat > "$aptdir/sources.list" <<LIST
deb [signed-by=$keyring] $m unstable main
deb-src [signed-by=$keyring] $m trixie main
LIST
  aptopts=(-o Dir::Etc::SourceList="$aptdir/sources.list" -o Dir::Etc::SourceParts=/dev/null
           -o Dir::State::Lists="$aptdir/lists" -o Dir::Cache::Archives="$aptdir/archives"
           -o APT::Sandbox::User=root)
  if [ ! -f "$aptdir/updated" ]; then
    say "reading the package lists of the JUCE sources"
    apt-get "${aptopts[@]}" update -q >/dev/null || die "apt-get update of the private JUCE list failed"
    touch "$aptdir/updated"
  fi
}

# --- JUCE 9.0.4 modules and CMake helpers (unpacked, never installed) ---------------------------
juceRoot=$cache/juce-$juceVersion
if [ ! -f "$juceRoot/.done" ]; then
  private_apt
  rm -rf "$juceRoot" "$cache/debs"; mkdir -p "$cache/debs"
  (cd "$cache/debs" &&
   apt-get "${aptopts[@]}" download -q juce-modules-source-data juce-modules-source) ||
    die "the archive no longer serves juce-modules-source(-data)"
  for p in juce-modules-source-data juce-modules-source; do
    ls "$cache"/debs/${p}_${juceVersion}+*.deb >/dev/null 2>&1 ||
      die "the archive no longer serves $p $juceVersion (it has: $(ls "$cache"/debs))"
  done
  for deb in "$cache"/debs/*.deb; do dpkg-deb -x "$deb" "$juceRoot"; done
  [ -d "$juceRoot/usr/share/juce/modules/juce_core" ] || die "unexpected layout of the JUCE module package"
  touch "$juceRoot/.done"
fi

# --- juceaide from JUCE 8.0.6's patched source ---------------------------------------------------
aideRoot=$cache/juceaide-${aideVersion%%+*}
if [ ! -x "$aideRoot/bin/juceaide" ]; then
  private_apt
  src=$cache/juce-src
  rm -rf "$src"; mkdir -p "$src"
  (cd "$src" && apt-get "${aptopts[@]}" source -q --download-only "juce=$aideVersion") ||
    die "the archive no longer serves the juce $aideVersion source package"
  # The source index that lists the package is signed by the archive; the uploader's key is not
  # needed for that, so dpkg-source's note about it is dropped.
  (cd "$src" && dpkg-source -x ./*.dsc tree >/dev/null 2>&1) ||
    die "cannot unpack the juce $aideVersion source package"
  say "building juceaide"
  # Configuring JUCE's own tree builds juceaide as a side effect.
  CMAKE_BUILD_PARALLEL_LEVEL=$(nproc) cmake -S "$src/tree" -B "$src/build" -DCMAKE_BUILD_TYPE=Release \
    -DJUCE_BUILD_EXTRAS=OFF -DJUCE_BUILD_EXAMPLES=OFF >"$src/configure.log" 2>&1 ||
    { tail -n 30 "$src/configure.log" >&2; die "building juceaide failed"; }
  aide=$(find "$src/build" -type f -name juceaide -perm -u+x | head -n 1)
  [ -n "$aide" ] || die "juceaide did not build"
  mkdir -p "$aideRoot/bin"; cp "$aide" "$aideRoot/bin/juceaide"
  rm -rf "$src"
fi

# The build finds both through a git-ignored link inside the checkout.
mkdir -p "$here/.deps"
ln -sfn "$juceRoot" "$here/.deps/juce"
ln -sfn "$aideRoot" "$here/.deps/juceaide"
"$here/scripts/fetch-piano.sh"
say "dependencies ready in $cache"
