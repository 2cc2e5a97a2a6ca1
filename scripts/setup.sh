#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine.
# Idempotent: when every package is present it changes nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  g++-multilib gcc-multilib
  qemu-user
  libssl-dev libssl-dev:i386
  libgtk2.0-dev libgtk2.0-dev:i386 libgtk2.0-doc
  libgtest-dev libgtest-dev:i386 libgmock-dev libgmock-dev:i386
  libbenchmark-dev libbenchmark-dev:i386
  xvfb xauth xdotool xclip x11-utils x11-xserver-utils x11-apps imagemagick libxfixes-dev libxfixes-dev:i386
  openbox trayer dbus dbus-x11 gconf2 gconf-service libgconf-2-4 libgconf-2-4:i386
  unicode-data locales libx11-data fonts-dejavu-core
  clang libclang-rt-14-dev lld
  python3 strace curl gettext
  libsqlite3-dev libsqlite3-dev:i386
  libxine2-bin:i386 libxine2-misc-plugins:i386 libxine2-x:i386 libsndfile1 libsndfile1:i386
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# A name without an architecture means the native one, or "all".
installed() {
  local q=$1
  case $q in *:*) ;; *) q="$1:$(dpkg --print-architecture)" ;; esac
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$q" 2>/dev/null)" = installed ] ||
    [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}

missing=()
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
  need_update=1
fi
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ] || [ -n "${need_update:-}" ]; then
  echo "setup: installing ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The i386 pixbuf loader cache is written by an i386 program that this kernel
# may not run directly; regenerate it through the emulator when it is empty.
cache=/usr/lib/i386-linux-gnu/gdk-pixbuf-2.0/2.10.0/loaders.cache
query=/usr/lib/i386-linux-gnu/gdk-pixbuf-2.0/gdk-pixbuf-query-loaders
if [ -x "$query" ] && ! grep -q pixbufloader "$cache" 2>/dev/null; then
  as_root sh -c "qemu-i386 $query > $cache.tmp && mv $cache.tmp $cache" || true
fi

# Locales the tests run under: the case-blind comparisons under Turkish, whose
# "I" and "i" are not each other's case; number formatting under German, whose
# decimal point is a comma, French, whose thousands separator is a space, and
# Pashto, whose decimal point is a character of two bytes.
for name in tr_TR de_DE fr_FR ps_AF; do
  if ! locale -a 2>/dev/null | grep -qix "$name.utf8"; then
    as_root sed -i "s/^# *\($name.UTF-8 UTF-8\)\$/\1/" /etc/locale.gen
    grep -qx "$name.UTF-8 UTF-8" /etc/locale.gen || as_root sh -c "echo '$name.UTF-8 UTF-8' >> /etc/locale.gen"
    as_root locale-gen
  fi
done
