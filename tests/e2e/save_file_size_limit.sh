# A file-size limit met by the invoice save is a failed write like a full disk: the program set to a
# limit of 20 KB (below its journal of 120 lines) while it waits in the invoice window, Ctrl+Del and
# F10: the error names the table and says why, the window stays with the deletion, nothing of the
# save is in the tables and no journal is left; with the limit lifted the next F10 writes.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
args=("DbAppend()" "FieldPut(FieldPos('auftrnr'), 4712)" "FieldPut(FieldPos('name'), 'Lang')" "DbCommit()" "DbUnlock()")
for i in $(seq 1 99); do
  args+=("auftr->(DbAppend(), FieldPut(FieldPos('auftrnr'),4712), FieldPut(FieldPos('kennz'),'1'), FieldPut(FieldPos('zeile'),'$(printf '%2d' "$i")'), FieldPut(FieldPos('bezeich'),'Leistung $i'), FieldPut(FieldPos('betrageu'),10), FieldPut(FieldPos('mwst_schl'),'0'), DbCommit(), DbUnlock())")
done
OUT="$("$SVCLI" eval --home "$INST" "${args[@]}" 2>&1)" || fail "seeding the case and its lines"
# The tables are read while the program runs.
network_operation
lines_before="$(dump auftr)"

bg_play A <<P
focus cStringS
type 4712
press suche Nr.
key Alt+R
press Rechnung erstellen
wait $SIG/limited
key Ctrl+Del
answer Abbrechen
key F10
dump
wait $SIG/lifted
key F10
answer Yes
key F10
P
reach A limited
pid="$(pgrep -P "${_bg_pid[A]}" -x ombrax)" || fail "no program under ${_bg_pid[A]}"
prlimit --pid "$pid" --fsize=20480: || fail "prlimit"
go limited
reach A lifted
[ "$(dump auftr)" = "$lines_before" ] || fail "the failed save left something in auftr"
[ -z "$(find "$INST" -name '*.svjrn' -size +0)" ] || fail "a journal was left after the failed save"
prlimit --pid "$pid" --fsize=unlimited: || fail "prlimit"
go lifted
bg_end A
# Not ended by the signal (153): the error box, the window stays, the next F10 writes.
expect_rc 0
expect_text "@box Fehler | Die Tabelle auftr.dbf kann nicht geschrieben werden. Die Datei überschreitet die erlaubte Größe. -> Abbrechen"
expect_line "@dialog Rechnung"
got="$(dump auftr | grep -E '^[0-9]+ ' | grep -v '^[0-9]* \*')"
grep -q "Leistung 1 " <<<"$got" && fail "the deletion typed before the failed F10 was not saved by the next"
[ "$(grep -c "Leistung" <<<"$got")" -eq 98 ] || { OUT="$got"; fail "not 98 lines after the second F10"; }
pass
