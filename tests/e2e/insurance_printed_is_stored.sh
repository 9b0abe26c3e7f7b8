# A letter to an insurer states what the case holds: a paid amount typed into a policy row and
# printed ("Drucken" for every row, Alt+G for the row shown) is stored with the print and the
# window stays, so that "Nein" to "Änderungen speichern?" afterwards cannot leave a letter with an
# amount the case lacks; a later F10 stores the rows once more without doubling a policy.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/insurance_fixture.bash"
source "$(dirname "$0")/invoice.lib"
new_installation
insurance_fixture
insurance_policies  # order 123: row 1 KRK (AOK Krankenkasse), row 2 HUK, nothing paid
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"
PDF="$E2E_TMP/briefe.pdf"
# stored: the order's policies and the sum paid on them.
stored() {
  "$RTCLI" eval --data "$DATA" 'DbUseArea(.T.,,"vv",,.T.)' \
    "nN := 0, nS := 0, DbEval({|| nN := nN + 1, nS := nS + bez_betreu}, {|| auftrnr == 123 .and. !Deleted()}), LTrim(Str(nN)) + '|' + LTrim(Str(nS, 10, 2))" \
    2>&1 | tail -n 1
}

# the print|its keys|the way out
while IFS='|' read -r print keys out; do
  rm -rf "$INST"; cp -a "$BASE" "$INST"; rm -f "$E2E_TMP"/briefe*.pdf
  play <<P
key Alt+G
press Policen
focus &b_b_g
key Ctrl+Y
type 777
choose $PDF
${keys//;/$'\n'}
answer OK
dump
${out//;/$'\n'}
P
  expect_rc 0
  expect_no_text "@box Fehler"
  expect_line "&b_b_g=      777,00"
  pdf_has "$PDF" "AOK Krankenkasse" "Zahlbetrag: +777,00 EUR"
  [ "$(stored)" = "2|777.00" ] || fail "$print, then $out: the order holds $(stored) (policies|paid), not 2|777.00"
done <<'T'
Drucken|press Drucken;key F10;key F10|key Esc;answer No
Drucken|press Drucken;key F10;key F10|key F10
Alt+G|key Alt+G;key F10|key Esc;answer No
T
pass
