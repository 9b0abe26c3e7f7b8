# Another workstation holding a shared table alone (its indexes rebuilt, the table packed at its
# start) for longer than it is waited for: "Kasse", "Stapel Barvorlagen" and the batch's "Kasse je
# Zeile" say so in their own words, nobody is asked the table access's "Weitermachen?" (whose No
# ended the program), and the program goes on: once the other workstation lets go, the same button
# works, and the batch books its cash advances once.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
new_installation
network_operation
line() { echo "DbAppend(), FieldPut(FieldPos('auftrnr'),4801), FieldPut(FieldPos('kennz'),'2'), FieldPut(FieldPos('zeile'),'$1'), FieldPut(FieldPos('zugr_z_st'),'BAR'), FieldPut(FieldPos('bezeich'),'Vorlage'), FieldPut(FieldPos('betrageu'),$2), FieldPut(FieldPos('neu'),'ka')"; }
seed 4801 Kasse4801 "auftr->($(line ' 1' 10), $(line ' 2' 20), DbCommit(), DbUnlock(), LastRec())"

bg_play A <<P
focus cStringS
type 4801
press suche Nr.
wait $SIG/held_book
press Kasse
dump
key Enter
wait $SIG/held_serie
key Alt+R
press Stapel Barvorlagen
dump
key Enter
wait $SIG/free_serie
key Alt+R
press Stapel Barvorlagen
wait $SIG/held_book_again
press Kasse je Zeile
dump
key Enter
wait $SIG/free_book
press Kasse je Zeile
dump
P
# held TABLE NAME: the table held alone by another workstation while A acts from its line
# `wait NAME` on, until A is at its next line `wait` (A has given its answer).
held() {
  reach A "$2"
  hold "$DATA$1.dbf" ex
  go "$2"
  reach A "$3"
  kill "$HELD"; wait "$HELD" 2>/dev/null || true
}
held kbbuch held_book held_serie
held serie held_serie free_serie
go free_serie
held kbbuch held_book_again free_book
go free_book
bg_end A
expect_rc 0
expect_no_text "Weitermachen?"
[ "$(grep -cxF "@label Das Kassenbuch ist z.Zt. an einem anderen Arbeitsplatz gesperrt." <<<"$OUT")" -eq 2 ] ||
  fail "Kasse and Kasse je Zeile did not both say that the cash book is held"
expect_line "@label  nichts gebucht."
expect_line "@label serie ist z.Zt. in Benutzung (an einem anderen Arbeitsplatz)."
expect_line "@dialog Stapelverarbeitung"
[ ! -e "${DATA}kasstemp.dbf" ] || fail "the cash book's marker was left behind: a second Kasse would be refused"
d="$(dump kbbuch)"
[ "$(grep -c "Barvorlage Kasse4801" <<<"$d")" -eq 2 ] || { OUT="$d"; fail "the cash advances were not booked once each"; }
pass
