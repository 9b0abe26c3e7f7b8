# The "Teil" cell of a line moves the line between the sums at once: the own line of 1500.00 typed
# to part 2 shows Hauptrechnung 80,50 and Nachrechnungen 1.500,00 before anything else happens; a
# part no invoice has ("7") is refused and the line keeps its own. The main invoice printed
# then holds only the part-0 line, and saving stores the part totals.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/invoice.lib"
new_installation

seed 4711 "Krämer" "art->($(art 100 'Sarg Eiche' 1 1500), $(art 200 'Urne Kupfer' 2 80.5), DbCommit(), DbUnlock())"
# field TABLE RECORD FIELD: "[value]", a number with two decimals.
field() {
  "$RTCLI" eval --data "$DATA" "DbUseArea(.T.,,\"$1\",,.T.), DbGoTo($2), x := FieldGet(FieldPos(\"$3\")), '[' + IIf(ValType(x) == 'N', LTrim(Str(x, 12, 2)), x) + ']'" 2>&1 | tail -n 1
}

two_lines_saved

PDF="$E2E_TMP/rechnung.pdf"
play <<P
key Alt+R
press Rechnung erstellen
key Right
key Right
type 2
key Down
type 7
key Tab
dump
key Alt+D
choose $PDF
key F10
answer OK
key F10
answer Yes
key F10
P
expect_rc 0
grep -qE '^nSumme0= +80,50$' <<<"$OUT" || fail "Hauptrechnung not 80,50 after the part was typed"
grep -qE '^nSumme3= +1\.500,00$' <<<"$OUT" || fail "Nachrechnungen not 1.500,00 after the part was typed"
grep -qE '^nSumme= +1\.580,50$' <<<"$OUT" || fail "Gesamtsumme changed"
pdf_has "$PDF" "Urne Kupfer +80\.50" "Gesamtbetrag +80\.50"
OUT="$(pdftotext -layout "$PDF" -)"
grep -q "Sarg Eiche" <<<"$OUT" && fail "the part-2 line on the main invoice"
[ "$(field auftr 1 rn)" = "[2]" ] || fail "line 1 not in part 2: $(field auftr 1 rn)"
[ "$(field auftr 2 rn)" = "[ ]" ] || fail "the refused part reached line 2: $(field auftr 2 rn)"
[ "$(field best 1 rechbtr0eu)" = "[80.50]" ] || fail "rechbtr0eu $(field best 1 rechbtr0eu)"
[ "$(field best 1 rechbtr2eu)" = "[1500.00]" ] || fail "rechbtr2eu $(field best 1 rechbtr2eu)"
pass
