#!/usr/bin/env bash
# Installs the Debian packages the build, the content tools and the tests need, when missing.
set -euo pipefail
pkgs=(ninja-build cmake g++ pkg-config
      libsdl2-dev libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
      libmpg123-dev zlib1g-dev libfreetype-dev libpng-dev libgtest-dev libgmock-dev libbenchmark-dev
      fonts-arphic-uming fonts-arphic-ukai fonts-wqy-zenhei xfonts-base
      ffmpeg lame xvfb xauth xdotool x11-utils imagemagick python3)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
