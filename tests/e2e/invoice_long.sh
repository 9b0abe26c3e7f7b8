# An invoice of 120 lines (60 own, 60 bought-in), printed from the invoice window into a PDF and
# read page by page: every page names its own number, the order and the invoice number; a line's
# text and amount stay on one page; each page but the last ends with "Zwischensumme" and the next
# starts with "Übertrag" below its header, on a line of its own; the totals are whole and their
# figures line up with the line amounts.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
ym="$(date +%y%m | cut -c2-)"   # year digit and month

# Fixture: case 4712 with 120 lines; line numbers past 99 sort after the others, as "A0".."B9".
args=("DbAppend()" "FieldPut(FieldPos('auftrnr'), 4712)" "FieldPut(FieldPos('name'), 'Lang')" "DbCommit()" "DbUnlock()")
for i in $(seq 1 120); do
  if [ "$i" -le 60 ]; then k=1 b="Leistung $i" a=10; else k=2 b="Auslage $i" a=5; fi
  if [ "$i" -le 99 ]; then z="$(printf '%2d' "$i")"; else z="$(printf "\\x$(printf %x $((65 + (i - 100) / 10)))")$(((i - 100) % 10))"; fi
  args+=("auftr->(DbAppend(), FieldPut(FieldPos('auftrnr'),4712), FieldPut(FieldPos('kennz'),'$k'), FieldPut(FieldPos('zeile'),'$z'), FieldPut(FieldPos('bezeich'),'$b'), FieldPut(FieldPos('betrageu'),$a), FieldPut(FieldPos('mwst_schl'),'0'), DbCommit(), DbUnlock())")
done
OUT="$("$SVCLI" eval --home "$INST" "${args[@]}" 2>&1)" || fail "seeding the case and its lines"
PDF="$E2E_TMP/lang.pdf"

play <<P
focus cStringS
type 4712
press suche Nr.
key Alt+R
press Rechnung erstellen
key Alt+D
choose $PDF
key F10
answer OK
key Esc
answer No
answer Yes
key F10
P
expect_rc 0
pages="$(pdfinfo "$PDF" 2>/dev/null | sed -n 's/^Pages: *//p')"
[ "${pages:-0}" -ge 3 ] || fail "120 lines on ${pages:-0} pages"
[ -n "${SHOTS:-}" ] && cp "$PDF" "$SHOTS/"
all=""
for p in $(seq 1 "$pages"); do
  TXT="$(pdftotext -layout -f "$p" -l "$p" "$PDF" - 2>/dev/null)" || fail "pdftotext page $p"
  OUT="$TXT"
  head="$(head -n 8 <<<"$TXT")"
  grep -qE "Seite: $p\$" <<<"$head" || fail "page $p does not name its number at the top"
  [ "$(grep -c "Seite:" <<<"$TXT")" -eq 1 ] || fail "page $p names a page more than once"
  grep -qE "Auftrag Nr\.: +4712" <<<"$head" || fail "page $p does not name the order"
  grep -qE "Rechnung Nr\. +${ym}01" <<<"$TXT" || fail "page $p does not name the invoice number"
  # Every line with its amount; no amount without its text.
  grep -qE "^ *(Leistung|Auslage) [0-9]+ *\$" <<<"$TXT" && fail "page $p tears a line from its amount"
  grep -qE "^ *[0-9]+\.[0-9]{2} *\$" <<<"$TXT" && fail "page $p has an amount without its text"
  if [ "$p" -gt 1 ]; then
    grep -qE "^ *Übertrag +[0-9]+\.[0-9]{2} *\$" <<<"$TXT" || fail "page $p has no carry-over on a line of its own"
  fi
  [ "$p" -lt "$pages" ] && { grep -qE "Zwischensumme +[0-9]+\.[0-9]{2}" <<<"$TXT" || fail "page $p has no interim sum"; }
  all+="$TXT"$'\n'
done
OUT="$all"
for i in $(seq 1 120); do
  if [ "$i" -le 60 ]; then t="Leistung $i +10\.00"; else t="Auslage $i +5\.00"; fi
  [ "$(grep -cE "^ *$t *\$" <<<"$all")" -eq 1 ] || fail "line $i not printed once with its amount"
done
for t in "Summe eigene Leistungen +600\.00" "Summe Fremdleistungen +300\.00" "Gesamtbetrag +900\.00"; do
  grep -qE -- "$t" <<<"$all" || fail "no: $t"
done
# The sums' figures end where the line amounts end (the right edges of the words on the last page).
ends="$(pdftotext -bbox -f "$pages" -l "$pages" "$PDF" - 2>/dev/null | grep -E '>(5\.00|600\.00|300\.00|900\.00)<' \
  | sed -E 's/.*xMax="([0-9]+)\.?[0-9]*".*/\1/' | sort -u)"
[ "$(wc -l <<<"$ends")" -eq 1 ] || fail "the sums do not line up with the line amounts (right edges $(echo $ends))"
pass
