# "Aufträge übernehmen" in the batch of cash advances, where it can fail: the first row's amount
# raised from 10.00 to 12.00 in the batch, then on a full disk the error once, naming the articles
# (the first table the run writes); nothing is written, the batch window stays with the amount
# typed, and the next press writes the line, the article's stock and turnover and the case's sums
# once. The program killed
# (kill -9) inside the integration, while it waits for the line that another workstation holds:
# the next start has lines, stock and sums as before, and the integration typed again writes them.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"

fixture() {
  rm -rf "$INST"
  new_installation
  batch_fixture
  # Another workstation can hold a line only in network operation (which asks "K E I N Benutzer
  # darf jetzt ..." before each integration: Enter goes on).
  network_operation
  art() { echo "DbAppend(), FieldPut(FieldPos('art_lei'),'$1'), FieldPut(FieldPos('bestand'),$2), FieldPut(FieldPos('umsatzeu'),0)"; }
  OUT="$("$SVCLI" eval --home "$INST" "art->($(art BAR 50), $(art GRAB 9), DbCommit(), DbUnlock(), LastRec())" 2>&1)" \
    || fail "seeding the articles"
}

# state WHAT OLD|NEW: the line, the article's stock and turnover and the case's sums as before the
# integration (10.00, 155.00, turnover 0) or after it once (12.00, 157.00, turnover 2.00); BAR's
# stock is 50 in both (the line's article comes back and goes out again).
state() {
  local lines arts cases amount sum turnover
  if [ "$2" = NEW ]; then amount=12 sum=157 turnover=2; else amount=10 sum=155 turnover=0; fi
  lines="$(dump auftr)"; arts="$(dump art)"; cases="$(dump best)"
  grep -qE "Porto .*\| +$amount\.00\|" <<<"$lines" || { OUT="$lines"; fail "$1: the line is not $amount.00"; }
  [ "$(grep -cE '^[0-9]+ +\|' <<<"$lines")" -eq 4 ] || { OUT="$lines"; fail "$1: lines were added or lost"; }
  grep -qE "^1 +\|BAR .*\| +50\|" <<<"$arts" || { OUT="$arts"; fail "$1: BAR's stock is not 50"; }
  "$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "art", , .F.)' 'Str(FieldGet(FieldPos("umsatzeu")), 10, 2)' 2>&1 \
    | tail -1 | grep -qxE " +$turnover\.00" || fail "$1: BAR's turnover is not $turnover.00"
  [ "$(grep -oE "\| +$sum\.00\|" <<<"$cases" | wc -l)" -eq 3 ] && ! grep -qE "\| +$((312 - sum))\.00\|" <<<"$cases" \
    || { OUT="$cases"; fail "$1: the case's sums are not $sum.00"; }
  [ -z "$(find "$INST" -name '*.svjrn' -size +0)" ] || fail "$1: a journal was left"
}

# The first row's amount raised in the batch window; the batch and the program left.
RAISE="key Alt+R
press Stapel Barvorlagen
key Right
key Right
type 12
key Enter"
LEAVE="answer OK
key Esc
answer Yes
key F10"

fixture
SORVANTA_FULL_DISK_AT_WRITE=1 play <<P
$RAISE
answer Abbrechen
press Aufträge übernehmen
key Enter
dump
press Aufträge übernehmen
key Enter
dump
$LEAVE
P
expect_rc 0
[ "$(grep -c '^@box ' <<<"$OUT")" -eq 3 ] || fail "not one error, the batch's and the case window's question"
expect_text "@box Fehler | Die Tabelle art.dbf kann nicht geschrieben werden. Der Datenträger ist voll. -> Abbrechen"
[ "$(grep -c '^@dialog Stapelverarbeitung$' <<<"$OUT")" -eq 2 ] || fail "the batch window did not stay after the error"
[ "$(grep -c '^nSumme=       37,00$' <<<"$OUT")" -eq 2 ] || fail "the typed amount is not in the batch after the error"
state "the second press" NEW

# Killed while the integration waits for the line, which another workstation holds: it waits
# holding nothing, its stock and sums never written.
fixture
bg_play K <<P
$RAISE
wait $SIG/held
press Aufträge übernehmen
key Enter
answer Cancel
dump
wait $SIG/killed
P
reach K held
hold_record auftr.dbf 1
go held
kill_held K killed
kill "$HELD"
# The integration gave back what it held and asked for the line (Cancel); killed after that.
expect_line "@box Datensatz gesperrt | Datensatz 1 der Tabelle auftr.dbf ist an einem anderen Arbeitsplatz gesperrt. Nochmal versuchen? Abbrechen: dieser Schritt wird nicht ausgeführt, das Fenster und das Eingegebene bleiben. -> Cancel"
state "after the kill" OLD
play <<P
$RAISE
press Aufträge übernehmen
key Enter
$LEAVE
P
expect_rc 0
state "typed again after the kill" NEW
pass
