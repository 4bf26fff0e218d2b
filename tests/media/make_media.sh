#!/usr/bin/env bash
# Makes the small photos and videos the date-taken tests read, with Debian's tools: ImageMagick
# (convert), exiftool (libimage-exiftool-perl), heif-enc (libheif-examples) and ffmpeg. The
# files are committed beside this script; run it to make them again (the dates in them stay,
# the bytes around them may change with the tools' versions).
#
# Raw formats are TIFF structures: the TIFF files cover DNG, CR2, NEF, ARW and PEF (which
# differ from TIFF in their tags, not their layout); the Olympus and Panasonic files are the
# same TIFF files under those formats' own magic numbers, as their cameras write them.
set -euo pipefail
cd "$(dirname "$0")"
convert=/usr/bin/convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
quiet=(-q -q)

# JPEG: a plain image, then copies with EXIF written by exiftool.
"$convert" -size 16x16 xc:skyblue -quality 80 -strip jpeg-no-exif.jpg
exiftool "${quiet[@]}" -DateTimeOriginal='2026:07:12 14:35:01' -o "$work/a.jpg" jpeg-no-exif.jpg
mv "$work/a.jpg" jpeg-date.jpg
exiftool "${quiet[@]}" -DateTimeOriginal='2026:07:12 14:35:01' -SubSecTimeOriginal=25 \
  -OffsetTimeOriginal=+02:00 -o "$work/a.jpg" jpeg-no-exif.jpg
mv "$work/a.jpg" jpeg-subsec-offset.jpg
# EXIF with a modification date (DateTime) but no date taken.
exiftool "${quiet[@]}" -Make=Sequora -ModifyDate='2025:01:02 03:04:05' -o "$work/a.jpg" \
  jpeg-no-exif.jpg
mv "$work/a.jpg" jpeg-modify-date-only.jpg

# TIFF, little-endian with sub-seconds (more digits than a microsecond) and an offset, and
# big-endian with the date in the first directory, as TIFF/EP and DNG allow.
"$convert" -size 16x16 xc:orange -strip tiff-le-subsec-offset.tif
exiftool "${quiet[@]}" -overwrite_original -DateTimeOriginal='2024:02:29 23:59:58' \
  -SubSecTimeOriginal=123456789 -OffsetTimeOriginal=-05:00 tiff-le-subsec-offset.tif
"$convert" -size 16x16 xc:orange -strip -define tiff:endian=msb tiff-be-ifd0.tif
exiftool "${quiet[@]}" -overwrite_original -IFD0:DateTimeOriginal='1999:12:31 00:00:00' \
  tiff-be-ifd0.tif
# The same little-endian file as Olympus (IIRO) and Panasonic (IIU) raw files write it.
cp tiff-le-subsec-offset.tif raw-olympus.orf
printf 'RO' | dd of=raw-olympus.orf bs=1 seek=2 conv=notrunc status=none
cp tiff-le-subsec-offset.tif raw-panasonic.rw2
printf 'U\0' | dd of=raw-panasonic.rw2 bs=1 seek=2 conv=notrunc status=none

# HEIF and AVIF: heif-enc keeps the EXIF of the JPEG it encodes as the file's Exif item.
heif-enc -q 50 -o heif-subsec-offset.heic jpeg-subsec-offset.jpg >/dev/null
heif-enc -q 50 -o avif-date.avif jpeg-date.jpg >/dev/null
heif-enc -q 50 -o heif-no-exif.heic jpeg-no-exif.jpg >/dev/null

# PNG with an eXIf chunk, and without.
"$convert" -size 16x16 xc:green -strip png-no-exif.png
exiftool "${quiet[@]}" -DateTimeOriginal='2026:07:13 08:00:00' -o "$work/a.png" png-no-exif.png
mv "$work/a.png" png-exif.png

# Videos of one frame: the creation time in the movie header (UTC), with the moov box after
# the media data (ffmpeg's default) and before it (+faststart), a QuickTime file, and a video
# whose header says 0 (no time).
frame=(-v error -y -f lavfi -i color=c=red:s=16x16:d=0.04 -frames:v 1 -c:v mpeg4)
ffmpeg "${frame[@]}" -metadata creation_time=2026-07-12T12:00:00Z mp4-moov-at-end.mp4
ffmpeg "${frame[@]}" -movflags +faststart -metadata creation_time=2026-07-12T12:30:00Z \
  mp4-faststart.mp4
ffmpeg "${frame[@]}" -metadata creation_time=2026-07-12T13:00:00Z mov-quicktime.mov
ffmpeg "${frame[@]}" mp4-no-time.mp4
