# An order typed into the cash book's "Auftrag" cell is stored right-aligned, as the batch stores its
# bookings' orders ("  4711"), and "Summe je Auftrag" sums the typed booking, the batch's three and
# one stored left-aligned by an earlier version ("4711  ", which stays as it is) on one line.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
batch_fixture
M=$(date +%m.%Y)
# The earlier version's booking of order 4711 on the 2nd of this month.
"$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "kbbuch", , .F.)' 'DbAppend()' \
  "FieldPut(FieldPos('datum'), SToD('$(date +%Y%m)02'))" "FieldPut(FieldPos('auftrnr'), '4711  ')" \
  "FieldPut(FieldPos('tx'), 'Alt')" "FieldPut(FieldPos('ausgeu'), 1.11)" 'DbCloseArea()' >/dev/null
PDF="$E2E_TMP/auftrag.pdf"
play <<P
key Alt+R
press Stapel Barvorlagen
press Kasse je Zeile
answer OK
key Esc
press Kasse
key Ctrl+PgDn
key Home
key Enter
type 03.$M
key Enter
key Enter
type 4711
key Enter
key Esc
key Enter
type Kranz
key Enter
key Esc
type 50
key Enter
key Enter
key F10
press Kasse
choose $PDF
press Summe je Auftrag
key F10
answer OK
key F10
P
expect_rc 0
BOOK="$(dump kbbuch)"
grep -qE "\|  4711\|   \|Kranz +\|" <<<"$BOOK" || { OUT="$BOOK"; fail "the typed order is not stored right-aligned"; }
grep -qE "\|4711  \|   \|Alt +\|" <<<"$BOOK" || { OUT="$BOOK"; fail "the earlier booking was changed"; }
[ -s "$PDF" ] || fail "no summary printed"
OUT="$(pdftotext -layout "$PDF" -)"
[ "$(grep -c 4711 <<<"$OUT")" -eq 1 ] || fail "order 4711 is not on one line"
grep -qE " 4711 +50\.00 +36\.11$" <<<"$OUT" || fail "the line of order 4711 lacks its sums"
pass
