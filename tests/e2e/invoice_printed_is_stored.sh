# A printed invoice is the invoice the case holds: lines changed in the window and printed (the
# preview's print key) are stored with the print and the window stays as it was, so that "Nein" to
# "Änderungen speichern?" afterwards cannot leave a numbered invoice whose lines and total the case
# does not have. The preview ended without printing stores nothing.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/damage.bash"
new_installation
invoice_fixture  # case 4711: Sarg Eiche 1500.00, Urne Kupfer 80.50, Kerze 12.00 (1592.50)
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"
PDF="$E2E_TMP/r.pdf"
# stored: the case's invoice number and total, and the sum of its lines in auftr.
stored() {
  "$RTCLI" eval --data "$DATA" 'DbUseArea(.T.,,"best",,.T.)' "AllTrim(rechnr) + '|' + LTrim(Str(rechsumeu, 10, 2))" \
    'DbUseArea(.T.,,"auftr",,.T.)' "nS := 0, DbEval({|| nS := nS + betrageu}, {|| auftrnr == 4711 .and. !Deleted()}), LTrim(Str(nS, 10, 2))" \
    2>&1 | grep -v '^NIL$' | paste -sd'|'
}

# change|keys|the preview's end|total printed and shown|what the case holds after "Nein"
while IFS='|' read -r change keys end total shown after; do
  rm -rf "$INST"; cp -a "$BASE" "$INST"; rm -f "$PDF"
  play <<P
$SEARCH 4711
press suche Nr.
key Alt+R
press Rechnung erstellen
${keys//;/$'\n'}
choose $PDF
key Alt+D
${end//;/$'\n'}
dump
key Esc
answer No
key F10
answer Yes
P
  expect_rc 0
  expect_no_text "@box Fehler"
  expect_text "@dialog Rechnung"
  expect_line "nSumme=    $shown"
  if [ -n "$total" ]; then
    pdf_has "$PDF" "Rechnung Nr\. +61201" "Gesamtbetrag +${total//./\\.}"
  else
    [ ! -e "$PDF" ] || fail "$change: printed without the print key"
  fi
  [ "$(stored)" = "$after" ] || fail "$change, printed ${total:-nothing}: the case holds $(stored), not $after"
done <<'T'
a line added|key Ctrl+End;key Ctrl+Ins;type 100;key Tab|key F10;answer OK|3092.50|3.092,50|61201|3092.50|3092.50
a line deleted|key Down;key Down;key Ctrl+Del|key F10;answer OK|1580.50|1.580,50|61201|1580.50|1580.50
an amount typed, its cell open|key Down;key Right;key Right;key Right;key Right;type 90|key F10;answer OK|1602.00|1.602,00|61201|1602.00|1602.00
the preview ended unprinted|key Ctrl+End;key Ctrl+Ins;type 100;key Tab|key Alt+O||3.092,50||1592.50|1592.50
T
pass
