# The cash book's standard texts from the case window: "10" typed into a row's text-number cell
# fills the row as "Barvorlage", "Belegnummern" renumbers from the number typed into the field,
# "Summe je Text" shows the summary in the preview, "Standardtexte" adds a text that then fills the
# next row; the list printed on the port route into a file.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
M=$(date +%m.%Y)
export SORVANTA_LPT1="$E2E_TMP/lpt1.txt"
play <<P
press Kasse
key Enter
type 05.$M
key Enter
key Enter
key Enter
type 10
key Enter
eval AllTrim(tx) + "/" + AllTrim(txnr)
key Esc
focus nBelnr
type 100
key Del
answer Yes
press Belegnummern
eval beleg
choose $E2E_TMP/summe.pdf
press Summe je Text
dump
key Esc
press Standardtexte
dump
press Neu
type 20
key Tab
type Kerzen
key Tab
type 15
key Tab
eval cLPT := "LPT1"
press Drucken
key F10
key Ctrl+PgUp
key Down
key Home
key Enter
type 06.$M
key Enter
key Enter
key Enter
type 20
key Enter
eval AllTrim(txnr) + "/" + AllTrim(tx) + "/" + Str(FieldGet(FieldPos(e_n)), 6, 2)
key Esc
key F10
answer Yes
key F10
P
expect_rc 0
expect_line "= Barvorlage/10"
expect_line "= 100"
expect_line "@dialog Eingabe/Änderung von Standardtexten für die Kasse"
expect_line "= 20/Kerzen/ 15.00"
expect_in_table kbbuch "| 100|      |10 |Barvorlage"
expect_in_table kbbuch "|20 |Kerzen"
expect_in_table kbtext "|20 |Kerzen"
expect_in_table kbtext "|10 |Barvorlage"
grep -q "Liste der Standardtexte f" "$SORVANTA_LPT1" || { OUT="$(cat "$SORVANTA_LPT1" 2>/dev/null)"; fail "the list was not printed to the port file"; }
# Rows and columns as the device output places them (from 0): the heading on row 2 at column 8,
# the header on row 4, the texts from row 6 with the number at column 6 and the text at column 10.
LPT="$(tr -d '\r' < "$SORVANTA_LPT1")"
[ "$(sed -n 3p <<<"$LPT")" = "        Liste der Standardtexte f$(printf '\x81')r die Kasse:" ] || { OUT="$LPT"; fail "heading"; }
sed -n 5p <<<"$LPT" | grep -q "^        Tx-Nr\.  Text" || { OUT="$LPT"; fail "header"; }
sed -n 7p <<<"$LPT" | grep -q "^      10  Barvorlage" || { OUT="$LPT"; fail "first text"; }
sed -n 8p <<<"$LPT" | grep -q "^      20  Kerzen  .*15\.00" || { OUT="$LPT"; fail "the new text"; }
pass
