#!/bin/bash
# not_linked.sh PROGRAM SONAME...: fails when the program lists one of the sonames
# among the libraries the loader maps at its start.
set -euo pipefail
prog=$1
shift
needed=$(readelf -d "$prog" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "no libraries read from $prog"; exit 1; }
for lib in "$@"; do
  if grep -qxF "$lib" <<<"$needed"; then
    echo "$prog links $lib: it is opened on first use and must not be loaded at every start"
    exit 1
  fi
done
