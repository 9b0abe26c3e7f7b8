# A number typed into "Suche Nr." while the case window stands past the last case (no case yet, or
# after a search for a case its damaged table cannot give) is the number searched: the search neither
# forgets it nor searches the number before it again.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/damage.bash"
new_installation

# No case yet: the window stands past the last one.
play <<P
$SEARCH 4711
press suche Nr.
dump
P
expect_rc 0
expect_line "@notice Auftrag nicht vorhanden."
expect_line "cStringS=4711"

# After a search for a case the cut table cannot give (told in the damage box of that step), the
# window stands past the last case; the next number is the one searched.
names=(Erster Zweiter Dritter Vierter Fuenfter Sechster)
for i in 1 2 3 4 5 6; do
  OUT="$("$SVCLI" eval --home "$INST" "DbAppend()" "FieldPut(FieldPos('auftrnr'), 100$i)" \
    "FieldPut(FieldPos('name'), '${names[$((i - 1))]}')" "DbCommit()" "DbUnlock()" 2>&1)" || fail "seeding case 100$i"
done
bg_play A <<P
$SEARCH 1002
press suche Nr.
wait $SIG/cut
answer OK
$SEARCH 1004
press suche Nr.
dump
maybe OK Datensatz nicht lesbar
$SEARCH 1001
press suche Nr.
dump
P
reach A cut
truncate -s 4096 "$DATA/best.dbf"
go cut
bg_end A
expect_rc 0
expect_line "@notice Auftrag kann nicht angezeigt werden: die Tabelle ist beschädigt."
expect_no_text "@box Datensatz nicht lesbar | Der gesuchte Datensatz 4 "
grep -A1 '^@record' <<<"$OUT" | tail -1 | grep -qx '@notice Auftrag gefunden.' || fail "1001 was not found"
expect_line "name=Erster"
pass
