#!/usr/bin/env bash
# The map page's edits on a small tmpfs that is full: each must be refused, told once and leave
# the stored lamps and lines as they were, so that the next start shows what the page showed.
# Needs a mount namespace of its own; where mounting is not allowed the test is skipped (exit
# 77) with a message.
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
           XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen DRAVIN_TILE_SERVER=http://127.0.0.1:9/
    database=$work/data/"Dravin Skelvar"/profiles/default/com.dravin.skelvar.sqlite
    stored() {
        sqlite3 "$database" "SELECT uid, type, latitude, longitude, color, power, annotation FROM MapLamps ORDER BY uid;
                             SELECT from_id, to_id FROM MapLines ORDER BY from_id, to_id"
    }
    "$program" prepare || { echo "FAIL: the map could not be stored on a free disk"; exit 1; }
    before=$(stored)
    # The program fills the file system to its last block once it has started.
    "$program" edit "$work/data/filler"
    code=$?
    df -k "$work/data" | tail -1
    rm -f "$work/data/filler"
    after=$(stored)
    if [ "$before" != "$after" ]; then
        echo "FAIL: the stored map changed on the full disk"; echo "$before"; echo "$after"; exit 1
    fi
    [ "$code" -eq 0 ] || { echo "FAIL: the refused map edits were not shown and told as they should (exit $code)"; exit 1; }
    echo "the stored map is unchanged after refused edits, each told once"
'
