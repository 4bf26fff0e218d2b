#!/usr/bin/env bash
# Sourced: starts a private Xvfb display for the window tests unless one is already set.
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  for n in $(seq 91 120); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
    Xvfb :$n -screen 0 "${SEQUORA_XVFB_SCREEN:-1280x800}x24" -nolisten tcp >/dev/null 2>&1 &
    sequora_xvfb_pid=$!
    export DISPLAY=:$n
    for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
    break
  done
fi
