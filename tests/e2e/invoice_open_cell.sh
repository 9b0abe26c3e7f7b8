# What the line browse shows is what is printed and saved, even with a cell still being edited:
# an amount typed and not left, then Alt+D, prints and stores the typed amount under the number;
# an article number typed and not left, then Ctrl+D, is looked up and printed; an amount typed,
# then F10 or the window's close button, is saved. After a cell was left with Down (the next cell
# opens), Ctrl+Del deletes the browse's row.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/invoice.lib"
new_installation
ym="$(date +%y%m | cut -c2-)"   # year digit and month

seed 4711 "Krämer" "art->($(art 100 'Sarg Eiche' 1 1500), $(art 200 'Urne Kupfer' 2 80.5), $(art 500 'Trauerfeier' 1 0.07), DbCommit(), DbUnlock())"
line_amount() {  # line_amount TEXT AMOUNT: a stored line of the order with that text and amount
  grep -qE "\|$1 +\|.*\| +$2\|" <<<"$(dump auftr)" || { OUT="$(dump auftr)"; fail "auftr has no line $1 with $2"; }
}

two_lines_saved
expect_in_table best "1580.50"

# The second line's amount typed over with 90, still in its cell: Alt+D.
PDF="$E2E_TMP/rechnung.pdf"
play <<P
key Alt+R
press Rechnung erstellen
key Down
key Right
key Right
key Right
key Right
type 90
key Alt+D
choose $PDF
key F10
answer OK
dump
key F10
answer Yes
key F10
P
expect_rc 0
expect_line "nSumme=    1.590,00"
pdf_has "$PDF" "Rechnung Nr\. +${ym}01" "Urne Kupfer +90\.00" "Gesamtbetrag +1590\.00"
line_amount "Urne Kupfer" "90.00"
expect_in_table best "1590.00"

# An article number typed into the blank third row, still in its cell: Ctrl+D.
PDF2="$E2E_TMP/rechnung2.pdf"
play <<P
key Alt+R
press Rechnung erstellen
key Down
key Down
type 500
key Ctrl+D
choose $PDF2
key F10
answer OK
key F10
answer Yes
key F10
P
expect_rc 0
pdf_has "$PDF2" "Trauerfeier +0\.07" "Gesamtbetrag +1590\.07"
line_amount "Trauerfeier" "0.07"

# The window lists own lines first: Sarg Eiche, Trauerfeier, Urne Kupfer. Row 2 typed over and left
# with Down: the third row's cell opens, and Ctrl+Del deletes that row. Row 1 typed over with 1400
# and F10 at once: saved.
play <<P
key Alt+R
press Rechnung erstellen
key Down
key Right
key Right
key Right
key Right
type 70
key Down
key Ctrl+Del
key Up
key Up
type 1400
key F10
answer Yes
key F10
P
expect_rc 0
line_amount "Sarg Eiche" "1400.00"
line_amount "Trauerfeier" "70.00"
grep -qE '^[0-9]+  .*Urne Kupfer' <<<"$(dump auftr)" && { OUT="$(dump auftr)"; fail "Ctrl+Del left the third line"; }
expect_in_table best "1470.00"

# Row 1 typed over with 1450 and the window's close button at once: saved too.
play <<P
key Alt+R
press Rechnung erstellen
key Right
key Right
key Right
key Right
type 1450
close
answer Yes
key F10
P
expect_rc 0
line_amount "Sarg Eiche" "1450.00"
expect_in_table best "1520.00"
pass
