# Two invoice saves take two articles in opposite order (4711: 100 then 200, 4712: 200 then 100).
# A save never waits while it holds a lock, so the two never wait for each other. Both press F10
# at the same moment, round after round: no lock message, no question, every save done. Then a
# third process holds A's first line (A has taken article 100 by then, and B goes for it): A gives
# back, asks whether to try again and, answered Abbrechen, keeps its window; B's save goes through,
# and A's next F10 too. The stock equals the lines; each play ends within 30 s of its signal.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
seed 4711 Krämer "art->($(art 100 'Sarg Eiche' 1 1500), $(art 200 'Urne Kupfer' 2 80.5), DbCommit(), DbUnlock(), LastRec())"
seed_case 4712 Lehmann

# invoice ORDER FIRST SECOND: the order's invoice typed and saved, its lines the two articles.
invoice() {
  play <<P
focus cStringS
key Home
key Shift+End
type $1
press suche Nr.
key Alt+R
press Rechnung erstellen
answer No
type $2
key Tab
key Enter
key Enter
key Enter
key Enter
type $3
key Tab
key F10
answer Yes
key F10
P
  expect_rc 0
}
invoice 4711 100 200
invoice 4712 100 200
# 4712's lines the other way round (its record 4, article 200, first: lines go by their mark, then
# their number), as another program would have marked them.
OUT="$("$SVCLI" eval --home "$INST" "auftr->(DbGoTo(3), DbRLock(), FieldPut(FieldPos('kennz'), '2'), FieldPut(FieldPos('zeile'), ' 2'), DbCommit(), DbGoTo(4), DbRLock(), FieldPut(FieldPos('kennz'), '1'), FieldPut(FieldPos('zeile'), ' 1'), DbCommit(), DbUnlock())" 2>&1)" \
  || fail "renumbering the lines of 4712"
network_operation

# open ORDER: script lines that open the order's invoice.
open() { printf 'focus cStringS\nkey Home\nkey Shift+End\ntype %s\npress suche Nr.\nkey Alt+R\npress Rechnung erstellen\n' "$1"; }
# lines ORDER: the order's lines that are not deleted.
lines() { case_rows auftr "$1"; }
# stock_matches WHAT: each article's stock is 10 less the lines that carry it.
stock_matches() {
  local a out
  for a in 100 200; do
    out="$(dump auftr | grep -vE '^[0-9]+ +\*' | grep -cE "\|$a +\|" || true)"
    grep -qE "\|$((10 - out))\|$out\|" <<<"$(dump art | tr -d ' ' | grep -E "^[0-9]+\|$a\|")" \
      || { OUT="$(dump art; dump auftr)"; fail "$1: article $a is not $((10 - out)) in stock with $out out"; }
  done
}
timed_end() {
  local start=$SECONDS
  bg_end "$1"
  expect_rc 0
  [ $((SECONDS - start)) -le 30 ] || fail "$1 took $((SECONDS - start)) s after its signal"
  expect_no_text "ist z.Zt. gesperrt!"
}

# The same moment: both save their (unchanged) invoice at once, which takes both articles in
# opposite order, five rounds.
for r in 1 2 3 4 5; do
  rm -f "$SIG"/*
  bg_play A <<P
$(open 4711)
wait $SIG/go
key F10
P
  reach A go  # the starts one after the other (net_start_pairs.sh starts them together)
  bg_play B <<P
$(open 4712)
wait $SIG/go
key F10
P
  reach B go
  go go
  timed_end A; expect_no_text "@box Datensatz gesperrt"
  timed_end B; expect_no_text "@box Datensatz gesperrt"
done
[ "$(lines 4711)$(lines 4712)" = "22" ] || { OUT="$(dump auftr)"; fail "the same moment: lines changed"; }
stock_matches "the same moment"
# The crossing: each removes its first line (A article 100, B article 200) and writes the other
# line into its record.
rm -f "$SIG"/*
bg_play A <<P
$(open 4711)
wait $SIG/a_go
key Ctrl+Del
key F10
answer Cancel
dump
wait $SIG/a_again
key F10
P
reach A a_go
bg_play B <<P
$(open 4712)
wait $SIG/b_go
key Ctrl+Del
key F10
P
reach B b_go
hold_record auftr.dbf 1
go a_go; reach A a_again
go b_go; timed_end B
expect_no_text "@box Datensatz gesperrt"
kill "$HELD"
go a_again; timed_end A
expect_line "@box Datensatz gesperrt | Datensatz 1 der Tabelle auftr.dbf ist an einem anderen Arbeitsplatz gesperrt. Nochmal versuchen? Abbrechen: dieser Schritt wird nicht ausgeführt, das Fenster und das Eingegebene bleiben. -> Cancel"
expect_line "@dialog Rechnung"
[ "$(lines 4711)$(lines 4712)" = "11" ] || { OUT="$(dump auftr)"; fail "the crossing: not both saves done"; }
grep -qE '^[0-9]+ +\| +4711\|.*\|200 ' <<<"$(dump auftr)" && grep -qE '^[0-9]+ +\| +4712\|.*\|100 ' <<<"$(dump auftr)" \
  || { OUT="$(dump auftr)"; fail "the crossing: not the lines left"; }
stock_matches "the crossing"

pass
