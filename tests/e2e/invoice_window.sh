# The invoice window from the case window on a new installation with two articles: two article
# numbers typed, the invoice printed through the preview into a PDF with both lines, the sums and
# its number, saved with F10 (lines, totals, number, stock); reopened with the lines there; a blank
# row inserted between them still prints every line; Esc and No change nothing.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
ym="$(date +%y%m | cut -c2-)"   # year digit and month

# Fixture: one case and two articles.
art() { echo "DbAppend(), FieldPut(FieldPos('art_lei'),'$1'), FieldPut(FieldPos('bez'),'$2'), FieldPut(FieldPos('ausg'),'$3'), FieldPut(FieldPos('mwst_schl'),'3'), FieldPut(FieldPos('vk_preiseu'),$4), FieldPut(FieldPos('bestand'),5)"; }
OUT="$("$SVCLI" eval --home "$INST" "DbAppend()" "FieldPut(FieldPos('auftrnr'), 4711)" \
  "FieldPut(FieldPos('name'), 'Krämer')" "FieldPut(FieldPos('ansp_name'), 'Auftraggeberin')" "DbCommit()" "DbUnlock()" \
  "art->($(art 100 'Sarg Eiche' 1 1500), $(art 200 'Urne Kupfer' 2 80.5), DbCommit(), DbUnlock(), LastRec())" 2>&1)" \
  || fail "seeding the case and the articles"
PDF="$E2E_TMP/rechnung.pdf"

play <<P
key Alt+R
press Rechnung erstellen
answer No
type 100
key Tab
key Enter
key Enter
key Enter
key Enter
type 200
key Tab
dump
key Alt+D
choose $PDF
key F10
answer OK
key F10
dump
answer Yes
key F10
P
expect_rc 0
expect_text "@box Noch keine Rechnung | Soll Musterrechnung geladen werden? -> No"
expect_line "@dialog Rechnung"
expect_line "nSumme=    1.580,50"
[ -s "$PDF" ] || fail "no invoice PDF"
TXT="$(pdftotext -layout "$PDF" - 2>/dev/null)" || fail "pdftotext"
for t in "Sarg Eiche  .* 1500.00" "Urne Kupfer  .* 80.50" "Rechnung Nr\. +${ym}01" "Gesamtbetrag  .* 1580.50" "Krämer"; do
  grep -qE -- "$t" <<<"$TXT" || { OUT="$TXT"; fail "the invoice PDF holds no: $t"; }
done
[ -n "${SHOTS:-}" ] && cp "$PDF" "$SHOTS/"
expect_in_table auftr "Sarg Eiche"
expect_in_table auftr "Urne Kupfer"
expect_in_table best "${ym}01"
expect_in_table best "1580.50"
[ -e "$DATA/r_004711.dbf" ] && fail "the work table was left"
stock="$(dump art)"
grep -qE '^1 .*\|Sarg Eiche .*\| +4\| +1\|' <<<"$stock" || { OUT="$stock"; fail "article 100 not moved out of stock"; }
grep -qE '^2 .*\|Urne Kupfer .*\| +4\| +1\|' <<<"$stock" || { OUT="$stock"; fail "article 200 not moved out of stock"; }

# Reopened: the lines are there. Ctrl+Ins on the second line inserts a blank row between them;
# the printed invoice still holds both lines and the whole sum. F10 saves.
PDF2="$E2E_TMP/rechnung2.pdf"
play <<P
key Alt+R
press Rechnung erstellen
dump
key Down
key Ctrl+Ins
dump
key Alt+D
choose $PDF2
key F10
answer OK
key F10
answer Yes
key F10
P
expect_rc 0
expect_line "nSumme=    1.580,50"
TXT="$(pdftotext -layout "$PDF2" - 2>/dev/null)" || fail "pdftotext"
for t in "Sarg Eiche  .* 1500.00" "Urne Kupfer  .* 80.50" "Gesamtbetrag  .* 1580.50"; do
  grep -qE -- "$t" <<<"$TXT" || { OUT="$TXT"; fail "the second invoice PDF holds no: $t"; }
done
before="$(dump auftr; dump art; dump best)"

# Esc and No: nothing changes, even after a line was deleted.
play <<P
key Alt+R
press Rechnung erstellen
key Ctrl+Del
answer No
key Esc
answer Yes
key F10
P
expect_rc 0
expect_text "@box Rechnung beenden. | Änderungen speichern? -> No"
[ "$before" = "$(dump auftr; dump art; dump best)" ] || fail "Esc and No changed the tables"
[ -e "$DATA/r_004711.dbf" ] && fail "the work table was left"

# An unknown number opens the pick list; left with Esc, the typing goes on in the lines, not in
# another entry of the window.
play <<P
key Alt+R
press Rechnung erstellen
key Down
key Down
type 15
key Tab
key Esc
type 9
dump
key F10
answer Yes
key F10
P
expect_rc 0
expect_line "cNt=R"
pass
