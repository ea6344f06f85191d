#!/usr/bin/env bash
# The program on a small tmpfs that is full: settings.json and profiles.json must keep their
# content through refused writes, and the operator must be told. Needs a mount namespace of
# its own; where mounting is not allowed the test is skipped (exit 77) with a message.
set -u
program=$1
if ! unshare -m true 2>/dev/null; then
    echo "SKIP: no mount namespace can be made here (unshare -m refused)"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/config" "$work/cache" "$work/runtime"
chmod 700 "$work/runtime"
export work program
unshare -m bash -c '
    set -u
    if ! mount -t tmpfs -o size=1m tmpfs "$work/data" 2>/dev/null; then
        echo "SKIP: a tmpfs cannot be mounted here"
        exit 77
    fi
    export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
           XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen
    root=$work/data/"Dravin Skelvar"/profiles
    "$program" prepare || { echo "FAIL: the program could not store its files on a free disk"; exit 1; }
    before=$(cd "$root" && sha256sum settings.json 2>/dev/null; sha256sum profiles.json default/settings.json)
    # Fill the file system to its last block.
    dd if=/dev/zero of="$work/data/filler" bs=4096 status=none 2>/dev/null
    df -k "$work/data" | tail -1
    "$program" change
    code=$?
    after=$(cd "$root" && sha256sum settings.json 2>/dev/null; sha256sum profiles.json default/settings.json)
    if [ "$before" != "$after" ]; then
        echo "FAIL: files changed on the full disk"; echo "$before"; echo "$after"; exit 1
    fi
    grep -q "\"sms_counter_limit\": 5" "$root/default/settings.json" || { echo "FAIL: settings.json lost its content"; exit 1; }
    grep -q "до" "$root/profiles.json" || { echo "FAIL: profiles.json lost its content"; exit 1; }
    [ "$code" -eq 0 ] || { echo "FAIL: the refused writes were not told (exit $code)"; exit 1; }
    echo "settings.json and profiles.json unchanged after refused writes"
'
