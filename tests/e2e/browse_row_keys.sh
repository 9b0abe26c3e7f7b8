# In the lists whose cells are typed into (the cash book, the batch's and the invoice's lines) the
# window's Alt keys press its buttons from the rows as from its entries; a cell still being typed
# into is stored first, or refused with its word and kept with the focus. Tab and Shift+Tab step
# from a highlighted cell that is not open as from an open one.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
Y=$(date +%Y)
TODAY=$(date +%d.%m.%Y)

# The cash book: Alt+P (Saldo ~prüfen) over an expense still in its cell: the expense is stored
# first, and the check the button runs finds the day's balance negative.
play <<P
press Kasse
key Enter
type $TODAY
key Enter
type 7
key Enter
key Enter
key Enter
type Miete
key Enter
key Esc
key Enter
type 30
key Alt+P
dump
key Esc
key F10
P
expect_rc 0
expect_line "@label $TODAY Saldo =   -30.00!"
expect_in_table kbbuch "|Miete                                   |     0.00|     0.00|     0.00|    30.00|"

# Alt+W (~Woche) from the rows; then Alt+M over an impossible date in the open date cell: the word
# once, the cell keeps the text and the focus, the period stays.
play <<P
press Kasse
key Alt+W
eval oEdit:cTwm
mark browse 1
type 3102$Y
answer OK
key Alt+M
eval oEdit:cTwm
dump
key Esc
key Esc
answer No
P
expect_rc 0
[ "$(grep -c '^= W$' <<<"$OUT")" -eq 2 ] || fail "Alt+W did not act from the rows, or Alt+M acted over the refused date"
[ "$(grep -c '^@box .*31\.02\.'"$Y"' gibt es nicht' <<<"$OUT")" -eq 1 ] || fail "the impossible date was not refused once"
expect_line "@cell Datum=31.02.$Y"

# The batch: Alt+T (Auf~träge übernehmen) over an amount still in its cell stores the amount
# through the command; F10 then closes without a question.
batch_fixture
play <<P
key Alt+R
press Stapel Barvorlagen
key Right
key Right
type 12
key Alt+T
maybe OK Stapelverarbeitung beenden
key F10
P
expect_rc 0
expect_no_text "@box Stapelverarbeitung beenden."
grep -qE -- "Porto .*\| +12\.00\|" <<<"$(dump auftr)" || { OUT="$(dump auftr)"; fail "Alt+T in the open cell did not store the amount through the command"; }

# The invoice opens on a highlighted cell that is not open: Tab steps to the next cell; Shift+Tab
# steps back from a cell closed by Esc.
play <<P
key Alt+R
press Rechnung erstellen
maybe No Musterrechnung
key Tab
type 7
dump
key Esc
key Esc
key Shift+Tab
type 9
dump
maybe No Rechnung beenden
key Esc
key Esc
key Esc
P
expect_rc 0
grep -q '^@cell Bezeichnung=7' <<<"$OUT" || fail "Tab from the highlighted cell did not open the next one"
grep -q '^@cell Art-Nr\.=9' <<<"$OUT" || fail "Shift+Tab from the closed cell did not open the one before"
pass
