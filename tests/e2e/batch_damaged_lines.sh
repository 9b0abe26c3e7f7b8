# The batch ("Stapel Barvorlagen") over a lines table the user left damaged ("Nein" at the start),
# its last cash advance cut short: reading works and says what it cannot read (at the opening and
# when the list is printed: the cut line is missing from the list and its sums; the list is printed
# with the lines it can read); every command that writes is refused with the read-only word;
# nothing is written. Over the whole table nothing of this is said.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/damage.bash"
new_installation

line() { echo "DbAppend(), FieldPut(FieldPos('auftrnr'),4711), FieldPut(FieldPos('kennz'),'2'), FieldPut(FieldPos('zeile'),'$1'), FieldPut(FieldPos('zugr_z_st'),'BAR'), FieldPut(FieldPos('bezeich'),'$2'), FieldPut(FieldPos('betrageu'),$3), FieldPut(FieldPos('neu'),'ka')"; }
OUT="$("$SVCLI" eval --home "$INST" "DbAppend()" "FieldPut(FieldPos('auftrnr'), 4711)" "FieldPut(FieldPos('name'), 'Amsel')" \
  "DbCommit()" "DbUnlock()" \
  "auftr->($(line ' 1' Porto 20), $(line ' 2' Kopien 10), $(line ' 3' Gebühren 5), DbCommit(), DbUnlock(), LastRec())" 2>&1)" \
  || fail "seeding the case and its lines"
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"
PDF="$E2E_TMP/liste.pdf"
GAP="Eine unvollständige Zeile kann zu diesem Stapel gehören: Sie fehlt in der"

# batch ANSWER [COMMANDS]: the start's damage question answered (when asked), the batch opened,
# its list printed, the commands pressed, left with Esc.
batch() {
  rm -f "$PDF"
  play <<P
maybe $1 beschädigt
key Alt+R
press Stapel Barvorlagen
maybe OK $GAP Liste und
key Alt+D
maybe OK $GAP gedruckten Liste
choose $PDF
key F10
answer OK
${2:-}
key Esc
maybe OK Abbrechen mit ESC
key F10
answer Yes
P
  expect_rc 0
  expect_no_text "@box Fehler"
  [ -s "$PDF" ] || fail "$1: no list printed"
  TXT="$(pdftotext -layout "$PDF" - 2>/dev/null)" || fail "pdftotext"
}

rm -rf "$INST"; cp -a "$BASE" "$INST"
damage auftr.dbf cut1
before="$(sum auftr.dbf)$(sum kbbuch.dbf)"
batch No "press Aufträge übernehmen
answer OK
press Kasse je Zeile
answer OK
press Kasse Summe
answer OK"
expect_text "@box Nur lesen | Die Tabelle auftr.dbf ist beschädigt: der letzte Datensatz ist unvollständig. Sie kann bis zum nächsten Start nur gelesen werden. $GAP Liste und in ihren Summen. -> OK"
expect_text "@box Nur lesen | Die Tabelle auftr.dbf ist beschädigt: der letzte Datensatz ist unvollständig. Sie kann bis zum nächsten Start nur gelesen werden. $GAP gedruckten Liste und in ihren Summen. -> OK"
[ "$(grep -c '^@box Nur lesen' <<<"$OUT")" -eq 5 ] || fail "not the opening, the print and each of the three commands said read-only"
OUT="$TXT"
grep -qE "Porto +20\.00" <<<"$TXT" && grep -qE "Kopien +10\.00" <<<"$TXT" && grep -qE "Summe +30\.00" <<<"$TXT" \
  || fail "the list does not hold the two lines it can read"
[ "$(sum auftr.dbf)$(sum kbbuch.dbf)" = "$before" ] || fail "the batch wrote although the lines are read-only"

# The whole table: no word, the list with all three lines.
rm -rf "$INST"; cp -a "$BASE" "$INST"
batch Yes
expect_no_text "@box Nur lesen"
expect_no_text "unvollständige"
OUT="$TXT"
grep -qE "Summe +35\.00" <<<"$TXT" || fail "the whole table's list does not sum to 35.00"
pass
