# The data directory's file system runs full while the user writes a long note: PgDn says so in a
# plain box naming the file and logs it, the program goes on and the entry keeps the note; once
# the space is back, PgDn stores it. Needs a mount namespace for a small tmpfs (root or user
# namespaces); skipped without one.
if [ -z "${E2E_IN_NAMESPACE:-}" ]; then
  if unshare -rm true 2>/dev/null; then
    E2E_IN_NAMESPACE=1 exec unshare -rm bash "$0" "$@"
  fi
  echo "skipped: no mount namespace for a tmpfs"
  exit 77
fi
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
"$RTCLI" eval --data "$DATA" 'DbUseArea(.T.,,"best",,.F.), DbAppend(), FieldPut(FieldPos("auftrnr"),1234), FieldPut(FieldPos("name"),"Muster"), DbCommit(), DbCloseArea()' >/dev/null

# The data directory on a tmpfs of its own.
mkdir "$E2E_TMP/fs"
mount -t tmpfs -o size=2m tmpfs "$E2E_TMP/fs"
cp -a "$DATA". "$E2E_TMP/fs/"
mount --bind "$E2E_TMP/fs" "$DATA"
trap 'umount "$DATA" "$E2E_TMP/fs" 2>/dev/null; rm -rf "$E2E_TMP"' EXIT

# The script waits at each MemoRead of a fifo until this side has filled or freed the disk (each
# block opens its fifo first, which waits for the program's read).
mkfifo "$INST/full" "$INST/space"
(
  {
    avail=$(df -k --output=avail "$DATA" | tail -1)
    fallocate -l $((avail * 1024)) "$DATA/filler"
    echo full
  } >"$INST/full"
  {
    rm "$DATA/filler"
    echo space
  } >"$INST/space"
) &
NOTE="$(printf 'Langer Text %.0s' $(seq 500))"
NOTE="${NOTE% }"
play <<P
eval MemoRead("full")
key Alt+N
type $NOTE
answer OK
key PgDn
dump
eval MemoRead("space")
key PgDn
answer Yes
key F10
P
kill %1 2>/dev/null || true  # when the program ended before it read both
expect_rc 0
expect_text "@box A C H T U N G ! | Die Memodatei best.dbt kann nicht geschrieben werden. Der Datenträger ist voll. Die Eingaben wurden nicht gespeichert; sie bleiben im Fenster. -> OK"
expect_text "NOTIZ=Langer Text Langer Text"
grep -qF "Message: Die Memodatei best.dbt kann nicht geschrieben werden. Der Datenträger ist voll." "$INST/sorvanta-error.log" ||
  fail "no line in sorvanta-error.log"
stored="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T.,,"best",,.T.), Len(RTrim(FIELD->notiz))')"
[ "$stored" = "${#NOTE}" ] || { OUT="$stored"; fail "the note holds $stored characters, not ${#NOTE}"; }
"$RTCLI" ntx --data "$DATA" --check --table best xauftrnr.ntx >/dev/null || fail "index damaged"
pass
