# A deleted case takes no more work, on the workstation that deleted it and on the other one that
# still shows it: typing into it, "Policen", "Rechnung erstellen", "Rechnung ohne Lager" and the
# appointments are refused with "Auftrag 4711 wurde gelöscht." and nothing is stored (no policy,
# no line, no typed name, the stock unchanged).
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
seed 4711 Krämer "art->($(art 100 'Sarg Eiche' 1 1500), DbCommit(), DbUnlock(), LastRec())"
network_operation

GONE="@box Auftrag | Auftrag 4711 wurde gelöscht. -> OK"
# The buttons that work under the order, each answered at its refusal.
BUTTONS="key Alt+G
press Policen
answer OK
key Alt+R
press Rechnung erstellen
answer OK
key Alt+R
press Rechnung ohne Lager
answer OK
key Alt+B
press Termine eintragen
answer OK"

nothing_stored() {
  [ "$(case_rows vv 4711)$(case_rows auftr 4711)" = "00" ] || { OUT="$(dump vv; dump auftr)"; fail "$1: stored under 4711"; }
  ! grep -q "Nachher" <<<"$(dump best)" || { OUT="$(dump best)"; fail "$1: the typing went into the deleted case"; }
  grep -qE '\| +10\| *0?\|' <<<"$(dump art)" || { OUT="$(dump art)"; fail "$1: the stock moved"; }
}
refused_each() {
  [ "$(grep -cxF "$GONE" <<<"$OUT")" -eq "$1" ] || fail "not refused $1 times"
  expect_no_line "@dialog Rechnung"
  expect_no_text "@dialog Versicherungsanschreiben"
}

# The other workstation: A shows 4711 while B deletes it, then types and presses.
bg_play A <<P
wait $SIG/deleted
focus vorname
type Nachher
key Tab
answer OK
$BUTTONS
dump
P
reach A deleted
play <<P
answer Yes
press Löschen
dump
P
expect_rc 0
expect_line "@notice Auftrag   4711 gelöscht."
go deleted; bg_end A; expect_rc 0
refused_each 5
nothing_stored "the other workstation"

# The same workstation: a case made, deleted, and then the buttons.
play <<P
focus cStringN
key Home
key Shift+End
type 4711
press Neu
focus name
type Zweiter
key Tab
answer Yes
press Löschen
$BUTTONS
dump
P
expect_rc 0
refused_each 4
nothing_stored "the same workstation"
pass
