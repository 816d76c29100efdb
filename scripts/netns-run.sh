#!/bin/sh
# Runs one test inside a network namespace of its own with only loopback up,
# so no test can reach a real interface and fixed ports never collide.
# Exit 77 (skipped) when this machine cannot make a namespace.
if ! unshare --net true 2>/dev/null; then
  echo "netns-run: cannot create a network namespace here; test skipped" >&2
  exit 77
fi
exec unshare --net -- sh -c 'ip link set lo up && exec "$@"' netns-run "$@"
