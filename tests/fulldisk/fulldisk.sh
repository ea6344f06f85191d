# The program on a small tmpfs that is full: settings.json and profiles.json must keep their
# content through refused writes, and the operator must be told.
# Run by tests/support/on-small-tmpfs.sh: bash fulldisk.sh PROGRAM WORK.
set -u
program=$1 work=$2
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
