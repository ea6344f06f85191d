# The map page's edits on a small tmpfs that is full: each must be refused, told once and leave
# the stored lamps and lines as they were, so that the next start shows what the page showed.
# Run by tests/support/on-small-tmpfs.sh: bash fulldiskmap.sh PROGRAM WORK.
set -u
program=$1 work=$2
export DRAVIN_TILE_SERVER=http://127.0.0.1:9/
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
