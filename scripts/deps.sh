#!/usr/bin/env bash
# Installs with apt-get whatever the build, the tests, the packages and the program need and is
# missing.
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config libicu-dev googletest libbenchmark-dev
      mingw-w64 g++-mingw-w64-x86-64 wine wine64 xvfb xauth xdotool imagemagick x11-utils
      rename mmv python3 clang-format clang libclang-rt-14-dev nsis dpkg-dev file
      e2fsprogs xfsprogs btrfs-progs dosfstools exfatprogs exfat-fuse fusefat ntfs-3g fuse3 sshfs
      openssh-server openssh-client inotify-tools strace)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  . "$(dirname "$0")/apt-install.sh"
  apt_install "${missing[@]}"
fi
