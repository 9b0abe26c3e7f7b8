# The cash book's write-back when another workstation holds one of the month's bookings: a row
# typed, the month left with "> vor" or F10 asks "Datensatz gesperrt" about booking 2 of kbbuch.dbf
# (after the quiet wait), and Abbrechen keeps the window on its month with the typed
# row; nothing is written. Asked again, the other workstation lets go while the question is up:
# Wiederholen writes the row, and the month moves on.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
cashbook_fixture
network_operation
M=$(date +%m.%Y)
Q="@box Datensatz gesperrt | Datensatz 2 der Tabelle kbbuch.dbf ist an einem anderen Arbeitsplatz gesperrt. Nochmal versuchen? Abbrechen: dieser Schritt wird nicht ausgeführt, das Fenster und das Eingegebene bleiben."
book() { dump kbbuch | grep -E '^[0-9]+ +\|'; }
before="$(book)"

bg_play A <<P
press Kasse
key Ctrl+PgDn
key Enter
type 06.$M
key Enter
key Enter
key Enter
key Enter
type Kranz
key Enter
key Esc
key Enter
type 77
key Enter
answer Cancel
press > vor
dump
answer Cancel
key F10
dump
press > vor
wait $SIG/released
answer Retry
dump
P
hold_record kbbuch.dbf 2
reach A released
[ "$(book)" = "$before" ] || { OUT="$(book)"; fail "written while the booking was held"; }
kill "$HELD"
go released
bg_end A
expect_rc 0
[ "$(grep -cxF "$Q -> Cancel" <<<"$OUT")" -eq 2 ] || fail "not asked at \"> vor\" and at F10, each answered Abbrechen"
expect_line "$Q -> Retry"
expect_no_text "ist z.Zt. gesperrt!"
# Both refusals keep the month and the typed row (its 77.00 in the expenses).
[ "$(grep -c '^@dialog K a s s e n b u c h$' <<<"$OUT")" -eq 3 ] || fail "the cash book did not stay"
[ "$(grep -cxF "dDatum1=01.$M" <<<"$OUT")" -eq 2 ] || fail "the month moved although nothing was written"
[ "$(grep -cxF "nSumme1=      435,50" <<<"$OUT")" -eq 2 ] || fail "the typed row is gone"
# Wiederholen: written, and the period moved on.
! grep -qxF "dDatum1=01.$M" <<<"$(sed -n '$,$p' <<<"$(grep '^dDatum1=' <<<"$OUT")")" || fail "the month did not move after the write"
rows="$(book)"
[ "$(wc -l <<<"$rows")" -eq 6 ] && grep -qE "Kranz .*\| +77\.00\|$" <<<"$rows" || { OUT="$rows"; fail "the typed row was not written once"; }
[ -z "$(find "$INST" -name '*.svjrn' -size +0)" ] || fail "a journal was left"
pass
