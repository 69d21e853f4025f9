#!/bin/bash
# Builds the Debian package from the build tree, unpacks it into a scratch root
# and lays out a shop folder with the unpacked qvinit on the unpacked data.
# test_package.sh BUILD_DIR
set -euo pipefail
build=$1
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "no .deb written"

# Dependencies come from the binaries' own links, plus what they only run or load.
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6widgets6 libfbclient2 libc6 firebird3.0-utils libqt6sql6-ibase qt6-translations-l10n libcurl4 libcups2; do
  [[ ",$depends," == *"$dep"* ]] || fail "Depends lacks $dep: $depends"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
for f in usr/lib/quorvex/qvdesk usr/lib/quorvex/qvinit usr/lib/quorvex/skemtool \
         usr/share/quorvex/data/schema/main.sql usr/share/quorvex/data/seed/main.sql \
         usr/share/quorvex/data/reports/index.json \
         usr/share/applications/qvdesk.desktop usr/share/applications/skemtool.desktop \
         usr/share/icons/hicolor/scalable/apps/qvdesk.svg usr/share/icons/hicolor/scalable/apps/skemtool.svg; do
  [ -e "$root/$f" ] || fail "missing $f"
done
# Every template the index names is shipped.
grep -o '"file": *"[^"]*"' "$root/usr/share/quorvex/data/reports/index.json" | sed 's/.*"\([^"]*\)"$/\1/' |
  while read -r t; do [ -f "$root/usr/share/quorvex/data/reports/$t" ] || fail "template $t not shipped"; done
for prog in qvdesk skemtool; do
  [ "$(readlink -f "$root/usr/bin/$prog")" = "$root/usr/lib/quorvex/quorvex-launch" ] || fail "usr/bin/$prog is not the launcher"
  grep -q "^Exec=$prog\$" "$root/usr/share/applications/$prog.desktop" || fail "$prog.desktop does not start $prog"
  grep -q "^Icon=$prog\$" "$root/usr/share/applications/$prog.desktop" || fail "$prog.desktop has no $prog icon"
done

shop="$work/shop"
QV_DATA_DIR="$root/usr/share/quorvex/data" "$root/usr/lib/quorvex/qvinit" --bare "$shop" \
  || fail "unpacked qvinit on $shop"
for f in binPTV/BD/QXDATA.FDB binPTV/BD/local.ABS; do
  [ -s "$shop/$f" ] || fail "qvinit left no $f"
done
# The shipped templates reached the new database.
reports=$(echo "select count(*) from REPORTS;" | isql-fb -q -u SYSDBA "$shop/binPTV/BD/QXDATA.FDB" | awk 'NF==1 && $1 ~ /^[0-9]+$/ {print $1}')
expected=$(grep -c '"file"' "$root/usr/share/quorvex/data/reports/index.json")
[ "$reports" = "$expected" ] || fail "REPORTS holds ${reports:-nothing}, the index names $expected"

# The installed program on a user's first start: the launcher lays the empty shop
# folder out and the program opens there (on its set-up wizard, left waiting).
# Laying the folder out writes two databases, which a busy disk makes slow: the
# program is waited for until it is up, not for a fixed time.
home="$work/home"
QUORVEX_HOME="$home" QV_DATA_DIR="$root/usr/share/quorvex/data" QT_QPA_PLATFORM=offscreen \
  "$root/usr/bin/qvdesk" >"$work/first.log" 2>&1 &
pid=$!
up=0
for _ in $(seq 1 240); do
  kill -0 "$pid" 2>/dev/null || break
  if [ -s "$home/binPTV/BD/local.ABS" ] && [ -s "$home/binPTV/BD/QXDATA.FDB" ] &&
     [ "$(readlink -f "/proc/$pid/exe" 2>/dev/null)" = "$(readlink -f "$root/usr/lib/quorvex/qvdesk")" ]; then
    up=1
    break
  fi
  sleep 0.5
done
[ $up -eq 1 ] && sleep 5
if kill -0 "$pid" 2>/dev/null; then
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  [ $up -eq 1 ] || { cat "$work/first.log"; fail "the first start left no shop folder in $home"; }
else
  set +e
  wait "$pid"
  rc=$?
  set -e
  cat "$work/first.log"
  fail "the first start ended ($rc) instead of waiting on the wizard"
fi
echo "package ok: $(basename "$deb")"
