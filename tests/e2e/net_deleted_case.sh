# A deleted case takes no more work, on the workstation that deleted it and on the other one that
# still shows it: typing into it, "Policen", "Rechnung erstellen", "Rechnung ohne Lager", the
# appointments, the address book's "Brief" and "Kuvert" and the order typed into the cash book are
# refused with "Auftrag N wurde gelöscht." and nothing is stored (no policy, no line, no typed name,
# no booking, no letter, the stock unchanged). A batch of cash advances open on the other
# workstation (over another case) refuses "Aufträge übernehmen", "Kasse je Zeile" and "Kasse Summe"
# for an order deleted meanwhile. (The batch's own case cannot go while it is open, and on the
# deleting workstation the order's lines go with the case.)
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/insurance_fixture.bash"
new_installation
# 4711 "Krämer" with its cash advances, 4712 "Berger", article 100 in stock, an insurer.
batch_fixture
seed_case 4712 Berger
OUT="$("$SVCLI" eval --home "$INST" "art->($(art 100 'Sarg Eiche' 1 1500), DbCommit(), DbUnlock(), LastRec())" 2>&1)" \
  || fail "seeding the article"
insurance_addresses
network_operation
M=$(date +%m.%Y)

gone() { echo "@box Auftrag | Auftrag $1 wurde gelöscht. -> OK"; }
# The buttons that work under the order, each answered at its refusal; the cash book's order cell
# last (its row then written with F10).
buttons() { cat <<P
key Alt+G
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
answer OK
key Alt+G
press Adressbuch
press Brief
answer OK
press Kuvert
answer OK
key Esc
press Kasse
key Enter
type 03.$M
key Enter
key Enter
type $1
key Enter
answer OK
key F10
P
}

# nothing_stored WHAT N
nothing_stored() {
  [ "$(case_rows vv "$2")$(case_rows auftr "$2")" = "00" ] || { OUT="$(dump vv; dump auftr)"; fail "$1: stored under $2"; }
  ! grep -q "Nachher" <<<"$(dump best)" || { OUT="$(dump best)"; fail "$1: the typing went into the deleted case"; }
  grep -qE '\| +10\| *0?\|' <<<"$(dump art)" || { OUT="$(dump art)"; fail "$1: the stock moved"; }
  ! grep -qE "\| *$2 *\||Barvorlage" <<<"$(dump kbbuch)" || { OUT="$(dump kbbuch)"; fail "$1: booked under $2"; }
  [ -z "$(ls "$INST/briefe" 2>/dev/null)" ] || fail "$1: a letter was written: $(ls "$INST/briefe")"
}
# refused N TIMES
refused() {
  [ "$(grep -cxF "$(gone "$1")" <<<"$OUT")" -eq "$2" ] || fail "$1 not refused $2 times"
  expect_no_line "@dialog Rechnung"
  expect_no_text "@dialog Versicherungsanschreiben"
  expect_no_text "Textblock"
}
find_case() { printf 'focus cStringS\ntype %s\npress suche Nr.\n' "$1"; }

# The other workstation: A shows 4712 and the batch, into which it took 4711's cash advances,
# while B deletes 4711; A presses the batch's buttons. Then B deletes 4712, and A types and presses.
bg_play A <<P
$(find_case 4712)
key Alt+R
press Stapel Barvorlagen
focus cAuf
key Home
key Shift+End
type 4711
press Auftrag holen
wait $SIG/deleted1
press Aufträge übernehmen
key Enter
answer OK
press Kasse je Zeile
answer OK
press Kasse Summe
answer OK
answer OK
key Esc
wait $SIG/deleted2
focus vorname
type Nachher
key Tab
answer OK
$(buttons 4712)
dump
P
reach A deleted1
for nr in 4711 4712; do
  play <<P
$(find_case $nr)
answer Yes
press Löschen
dump
P
  expect_rc 0
  expect_line "@notice Auftrag   $nr gelöscht."
  [ $nr = 4712 ] || { go deleted1; reach A deleted2; }
done
go deleted2; bg_end A; expect_rc 0
refused 4711 3
refused 4712 8
nothing_stored "the other workstation's batch" 4711
nothing_stored "the other workstation" 4712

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
$(buttons 4711)
dump
P
expect_rc 0
refused 4711 7
nothing_stored "the same workstation" 4711
pass
