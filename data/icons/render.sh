#!/bin/sh
# Renders the icon sources to the committed pictures at the sizes the
# manifest fixes:  data/icons/render.sh [NAME...]   (all icons without names)
# Needs rsvg-convert (Debian package librsvg2-bin). The build does not run
# this: it encodes the committed PNGs, so run it after editing a source and
# commit both files.
set -eu
cd "$(dirname "$0")"
grep -v '^[[:space:]]*#' icons.tsv | while read -r name kind size; do
  [ -n "${name:-}" ] || continue
  if [ $# -gt 0 ]; then
    case " $* " in *" $name "*) ;; *) continue ;; esac
  fi
  w=${size%x*}
  h=${size#*x}
  rsvg-convert -w "$w" -h "$h" "svg/$name.svg" -o "png/$name.png"
  echo "png/$name.png ($w x $h)"
done
