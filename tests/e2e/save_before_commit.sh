# The save paths whose next step is the same button or key again, failed by a full disk and a
# write error before, inside and after their commit (save_table.bash): the invoice, the batch's
# "Kasse Summe", the policies, the series, the standard texts and the case window's Neu, Kopieren
# and Löschen. Each run ends in the tables of the run with room on the disk: nothing doubled (no
# two cases with one number, no case copied twice), nothing lost.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/save_table.bash"

# The invoice: an amount typed into the last line and Enter, an article typed into the new row, F10; failed, F10 again (with room, the second F10 is the
# case window's question to end the program). Played after its commit by save_after_commit.
new_installation
invoice_fixture
AC_BEFORE_POINTS=4 AC_AFTER=skip
after_commit invoice_line <<P
key Alt+R
press Rechnung erstellen
key Down
key Down
key Right
key Right
key Right
key Right
type 2,5
key Enter
type 100
key Tab
key F10
key F10
P
lines="$(dump auftr | grep -E '^[0-9]+ +\|')"
[ "$(wc -l <<<"$lines")" -eq 4 ] && [ "$(grep -c "Sarg Eiche" <<<"$lines")" -eq 2 ] && grep -qE "Kerze .*\| +2\.50\|" <<<"$lines" \
  || { OUT="$lines"; fail "the invoice does not hold Kerze at 2.50 and the new Sarg Eiche once"; }

# The batch: "Kasse Summe" pressed twice; with room, the second press finds nothing left to book and
# says so in a window of its own, closed when it is there (uncover).
rm -rf "$INST"; new_installation; batch_fixture
AC_BEFORE_POINTS=4 AC_AFTER=skip
after_commit batch_sum_again <<P
key Alt+R
press Stapel Barvorlagen
press Kasse Summe
press Kasse Summe
uncover Stapelverarbeitung
answer OK
key Esc
answer Yes
key F10
P
[ "$(dump kbbuch | grep -cE '^[0-9]+ +\|')" -eq 1 ] || { OUT="$(dump kbbuch)"; fail "the cash book does not hold the batch's sum once"; }

# The policies, the series and the standard texts, each saved as its window closes; failed, closed
# again (with room, the key goes to the window below). The texts say a failed save in a window of
# their own, which the next F10 closes: a third F10 saves.
rm -rf "$INST"; new_installation; policies_fixture
AC_BEFORE_POINTS=4 AC_AFTER=skip
after_commit policies_again <<P
$POLICY_DELETE_SAVE
maybe Yes VERSICHERUNG beenden.
key Esc
P
[ "$(dump vv | grep -cE '^[0-9]+ +\|')" -eq 2 ] || { OUT="$(dump vv)"; fail "vv does not hold the two policies left"; }
rm -rf "$INST"; new_installation; series_fixture
AC_BEFORE_POINTS=4 AC_AFTER=skip
after_commit series_again <<P
$SERIES_CHANGE
key F10
key F10
P
[ "$(dump serie | grep -c Blumen)" -eq 1 ] || { OUT="$(dump serie)"; fail "the series does not hold Blumen once"; }
rm -rf "$INST"; new_installation; texts_fixture
AC_BEFORE_POINTS=4 AC_AFTER=skip
after_commit texts_again <<P
$TEXTS_CHANGE
key F10
key F10
key F10
P
[ "$(dump kbtext | grep -c Porto)" -eq 1 ] || { OUT="$(dump kbtext)"; fail "the texts do not hold Porto once"; }

# The case window: Neu pressed twice, the case's name typed and F10 (with room, the second press
# finds the number taken); Kopieren pressed twice, the copy's name typed and F10; Löschen pressed
# twice (the error of a failed press takes the answers that follow it: the second question's is a
# maybe; with room, the second press says the case is gone). None of the three writes anything
# after its commit.

# pressed_twice FIELD NUMBER BUTTON NAME: the number typed into FIELD, BUTTON pressed twice, the
# case's name typed, F10.
pressed_twice() {
  printf '%s\n' "focus $1" "key Home" "key Shift+End" "type $2" "press $3" "press $3" "focus name" "key Ctrl+Y" "type $4" "key F10"
}
rm -rf "$INST"; new_installation; case_parts_fixture
AC_BEFORE_POINTS=4 AC_AFTER=none
after_commit case_new < <(pressed_twice cStringN 5001 Neu Neumann)
[ "$(dump best | grep -cE '^[0-9]+ +\| +5001\|.*\|Neumann ')" -eq 1 ] || { OUT="$(dump best)"; fail "best does not hold case 5001 Neumann once"; }

rm -rf "$INST"; new_installation; case_parts_fixture
AC_BEFORE_POINTS=4 AC_AFTER=none
after_commit case_copy < <(pressed_twice cStringK 5000 Kopieren Kopie)
case_parts "the copy pressed twice" 5000 123
case_stock "the copy pressed twice" 8 2
[ "$(dump best | grep -cE '^[0-9]+ +\| +5000\|.*\|Kopie ')" -eq 1 ] || { OUT="$(dump best)"; fail "best does not hold the copy 5000 named Kopie once"; }

rm -rf "$INST"; new_installation; case_parts_fixture
AC_BEFORE_POINTS=4 AC_AFTER=none
after_commit case_delete <<P
answer Yes
press Löschen
maybe Yes löschen?
maybe OK wurde gelöscht
press Löschen
P
case_parts "the delete pressed twice" 4711 000
pass
