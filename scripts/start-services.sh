#!/usr/bin/env bash
# Starts the Firebird server (for the tests labelled `server`) and the print
# server when they are installed and not running. Without a service manager the
# daemons are started directly; this needs root, as on CI.
set -u

if [[ $(id -u) -ne 0 ]]; then
  SUDO="sudo -n"
else
  SUDO=""
fi

if [[ -x /usr/sbin/fbguard ]] && ! pgrep -x firebird >/dev/null 2>&1; then
  $SUDO mkdir -p /run/firebird3.0 && $SUDO chown firebird:firebird /run/firebird3.0
  $SUDO su -s /bin/sh firebird -c '/usr/sbin/fbguard -daemon -forever' || echo "could not start the Firebird server" >&2
  for _ in $(seq 1 50); do
    (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null && break
    sleep 0.2
  done
fi

if [[ -x /usr/sbin/cupsd ]] && ! pgrep -x cupsd >/dev/null 2>&1; then
  $SUDO mkdir -p /run/cups
  ( $SUDO /usr/sbin/cupsd >/dev/null 2>&1 ) || echo "could not start cupsd" >&2
  for _ in $(seq 1 50); do
    [[ -S /run/cups/cups.sock ]] && break
    sleep 0.2
  done
fi
exit 0
