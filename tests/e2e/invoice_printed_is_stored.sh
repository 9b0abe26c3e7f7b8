# A printed invoice is the invoice the case holds: a line typed into the window and printed (the
# preview's print key, or "Druck Alles" / "Druck 1Seite" inside the preview) is stored with the
# print, so that "Nein" to "Änderungen speichern?" afterwards cannot leave a numbered invoice whose
# lines and total the case does not have. Every way to paper draws the number: the invoice never
# leaves without it, and a second print keeps it.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/damage.bash"
new_installation
invoice_fixture  # case 4711: Sarg Eiche 1500.00, Urne Kupfer 80.50, Kerze 12.00 (1592.50)
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"
PDF="$E2E_TMP/r.pdf"
stored() {
  "$RTCLI" eval --data "$DATA" 'DbUseArea(.T.,,"best",,.T.)' "AllTrim(rechnr) + '|' + LTrim(Str(rechsumeu, 10, 2))" \
    'DbUseArea(.T.,,"auftr",,.T.)' "nS := 0, DbEval({|| nS := nS + betrageu}, {|| auftrnr == 4711 .and. !Deleted()}), LTrim(Str(nS, 10, 2))" \
    2>&1 | grep -v '^NIL$' | paste -sd'|'
}

# The fourth line (a second Sarg Eiche, 3092.50 in all) typed, never saved; printed by each way,
# then the window left with "Nein". Druck 1Seite prints the one page the invoice has.
for keys in "key F10|answer OK" "key Alt+A|answer OK|key Alt+O" "key Alt+D|answer OK|key Alt+O"; do
  rm -rf "$INST"; cp -a "$BASE" "$INST"; rm -f "$E2E_TMP"/r*.pdf
  play <<P
$SEARCH 4711
press suche Nr.
key Alt+R
press Rechnung erstellen
key Ctrl+End
key Ctrl+Ins
type 100
key Tab
choose $PDF
key Alt+D
${keys//|/$'\n'}
key Esc
answer No
key F10
answer Yes
P
  expect_rc 0
  expect_no_text "@box Fehler"
  pdf_has "$PDF" "Rechnung Nr\. +61201" "Gesamtbetrag +3092\.50"
  [ "$(stored)" = "61201|3092.50|3092.50" ] || fail "$keys: printed 61201 over 3092.50, the case holds: $(stored)"
done

# Printed twice from the preview: one number, both times.
rm -rf "$INST"; cp -a "$BASE" "$INST"; rm -f "$E2E_TMP"/r*.pdf
play <<P
$SEARCH 4711
press suche Nr.
key Alt+R
press Rechnung erstellen
choose $PDF
key Alt+D
key Alt+A
answer OK
key F10
answer OK
key F10
answer Yes
key F10
P
expect_rc 0
pdf_has "$PDF" "Rechnung Nr\. +61201" "Gesamtbetrag +1592\.50"
pdf_has "$E2E_TMP/r-2.pdf" "Rechnung Nr\. +61201" "Gesamtbetrag +1592\.50"
[ "$(stored)" = "61201|1592.50|1592.50" ] || fail "the case holds: $(stored)"
pass
