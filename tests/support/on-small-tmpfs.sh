#!/usr/bin/env bash
# Runs a test script with the program's data folder on a tmpfs of its own, in a mount namespace
# of its own, so that the script can fill it up:
#   on-small-tmpfs.sh SIZE SCRIPT PROGRAM
# SCRIPT runs as `bash SCRIPT PROGRAM WORK`, with XDG_DATA_HOME=WORK/data on the tmpfs and the
# other XDG folders beside it. Where mounting is not allowed the test is skipped (exit 77).
set -u
size=$1 script=$2 program=$3
if ! unshare -m true 2>/dev/null; then
    echo "SKIP: no mount namespace can be made here (unshare -m refused)"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/config" "$work/cache" "$work/runtime"
chmod 700 "$work/runtime"
export work size script program
unshare -m bash -c '
    set -u
    if ! mount -t tmpfs -o "size=$size" tmpfs "$work/data" 2>/dev/null; then
        echo "SKIP: a tmpfs cannot be mounted here"
        exit 77
    fi
    export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
           XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen
    bash "$script" "$program" "$work"
'
