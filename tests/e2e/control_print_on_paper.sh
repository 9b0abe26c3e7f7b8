# The order control's printed summary ("Übersicht drucken") keeps every line on the paper: the
# header's long names of the deceased and the client go on in the next row, broken after a blank
# or a hyphen, instead of running past the right edge; nothing of them is lost.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
OUT="$("$SVCLI" eval --home "$INST" \
  "DbAppend(), FieldPut(FieldPos('auftrnr'), 4711), FieldPut(FieldPos('vorname'), 'Anna-Katharina Friederike'), FieldPut(FieldPos('name'), 'Müller-Lüdenscheidt-Hohenberg'), FieldPut(FieldPos('ansp_vname'), 'Hans-Joachim Maximilian'), FieldPut(FieldPos('ansp_name'), 'Schwarzenberg-Württemberger'), FieldPut(FieldPos('ansp_bez'), 'Schwiegersohn'), DbCommit(), DbUnlock()" \
  "DbSelectArea(3), DbAppend(), FieldPut(FieldPos('auftrnr'), 4711), FieldPut(FieldPos('rn'), '0'), FieldPut(FieldPos(b_g), 1500.25), DbCommit(), DbUnlock()" \
  2>&1)" || fail "seeding: $OUT"
export SORVANTA_PDF_DIR="$E2E_TMP/pdf"
play <<'P'
key Ctrl+PgUp
key Alt+R
press Auftragskontrolle
press Übersicht drucken
answer OK
key F10
answer Yes
key F10
P
expect_rc 0
pdf="$(ls "$SORVANTA_PDF_DIR"/*.pdf 2>/dev/null | head -1)"
[ -n "$pdf" ] || fail "no summary was printed"
# Words whose right end lies past the page's width.
past="$(pdftotext -bbox "$pdf" - | awk -F'"' '/<page / { w = $2 } /<word / && $6 + 0 > w + 0 { print }')"
[ -z "$past" ] || { OUT="$past"; fail "text runs past the right edge of the paper"; }
# Every word of the header, in order, the lines joined.
words="$(pdftotext "$pdf" - | tr -s ' \n' '  ')"
for t in "Verstorbener: Anna-Katharina Friederike Müller-Lüdenscheidt-Hohenberg" \
  "Ansprechpartner: Hans-Joachim Maximilian Schwarzenberg-Württemberger, Schwiegersohn Telefon:" \
  "unsere Rechnung 1500.25"; do
  grep -qF -- "$t" <<<"$words" || { OUT="$words"; fail "the printed summary lacks: $t"; }
done
pass
