# Another workstation stores a change of the case while this one's preview of it is open: the
# print key in the preview says so and prints nothing (no PDF, no invoice number drawn), instead
# of sending the case as it stood before. The next print shows the case as stored, and so does the
# case window.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/damage.bash"
new_installation
network_operation
invoice_fixture  # case 4711 "Krämer" with its invoice
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"
PDF="$E2E_TMP/p.pdf"
CHANGED="@box Drucken | Der Auftrag wurde an einem anderen Arbeitsplatz geändert, während die Vorschau offen war: Es wird nichts gedruckt. Bitte noch einmal drucken. -> OK"

# sheet|the way to its preview|the way back to the case window|what the second print holds
while IFS='|' read -r sheet open close again; do
  rm -rf "$INST"; cp -a "$BASE" "$INST"; rm -f "$E2E_TMP"/p*.pdf "$SIG/changed"
  bg_play A <<P
$SEARCH 4711
press suche Nr.
${open//;/$'\n'}
choose $PDF
key Alt+D
wait $SIG/changed
key F10
answer OK
dump
key Alt+D
key F10
answer OK
${close//;/$'\n'}
answer Yes
key F10
P
  reach A changed
  play <<P
$SEARCH 4711
press suche Nr.
focus name
key Ctrl+Y
type Zander
key F10
answer Yes
P
  expect_rc 0
  go changed
  bg_end A
  expect_rc 0
  expect_line "$CHANGED"
  expect_no_text "@box Fehler"
  [ "$(grep -c '^@box Drucken | Gedruckt' <<<"$OUT")" = 1 ] || fail "$sheet: printed as it stood before the change"
  pdf_has "$PDF" "Zander" $again
  ! pdftotext "$PDF" - | grep -q "Krämer" || fail "$sheet: the second print holds the name before the change"
  [ "$sheet" != "case sheet" ] || expect_line "name=Zander"
done <<'T'
case sheet|||
invoice|key Alt+R;press Rechnung erstellen|key F10|Rechnung Nr\. +61201
T
pass
