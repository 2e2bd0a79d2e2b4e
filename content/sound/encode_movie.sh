#!/bin/sh
# encode_movie.sh GENERATOR NAME OUT.mpg WORKDIR: draws a movie's frames and soundtrack and encodes
# them as MPEG-1 video with MP2 sound in an MPEG program stream.
set -e
gen=$1 name=$2 out=$3 work=$4
mkdir -p "$work" "$(dirname "$out")"
"$gen" movie-audio "$name" "$work/$name.wav"
"$gen" movie-frames "$name" | ffmpeg -nostdin -hide_banner -loglevel error -y \
  -f rawvideo -pix_fmt rgb24 -s 800x600 -r 25 -i - -i "$work/$name.wav" \
  -c:v mpeg1video -q:v 6 -g 25 -bf 2 -pix_fmt yuv420p -c:a mp2 -b:a 128k -ar 44100 -ac 2 \
  -f mpeg "$work/$name.mpg"
mv "$work/$name.mpg" "$out"
rm -f "$work/$name.wav"
