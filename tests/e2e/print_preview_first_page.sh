# The preview of a sheet of several pages opens on its first page (its counter reads 1 of them);
# Shift+PgDn goes on to the second, and the print holds every page.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
args=("DbAppend()" "FieldPut(FieldPos('auftrnr'), 4712)" "FieldPut(FieldPos('name'), 'Lang')" "DbCommit()" "DbUnlock()")
for i in $(seq 1 70); do
  args+=("auftr->(DbAppend(), FieldPut(FieldPos('auftrnr'),4712), FieldPut(FieldPos('kennz'),'1'), FieldPut(FieldPos('zeile'),'$(printf '%2d' "$i")'), FieldPut(FieldPos('bezeich'),'Leistung $i'), FieldPut(FieldPos('betrageu'),10), FieldPut(FieldPos('mwst_schl'),'0'), DbCommit(), DbUnlock())")
done
OUT="$("$SVCLI" eval --home "$INST" "${args[@]}" 2>&1)" || fail "seeding the case and its lines"
PDF="$E2E_TMP/seite.pdf"
play <<P
focus cStringS
type 4712
press suche Nr.
key Alt+R
press Rechnung erstellen
choose $PDF
key Alt+D
eval 'Seite ' + LTrim(Str(oVODA:childList()[1]:pageNo())) + '/' + LTrim(Str(oVODA:childList()[1]:numPages()))
key Shift+PgDn
eval oVODA:childList()[1]:pageNo()
key F10
answer OK
key Esc
answer No
key F10
answer Yes
P
expect_rc 0
grep -qxE '= Seite 1/[2-9]' <<<"$OUT" || fail "the preview does not open on page 1 of several"
expect_line "= 2"
[ "$(pdfinfo "$PDF" | sed -n 's/^Pages: *//p')" -ge 2 ] || fail "the print does not hold every page"
pass
