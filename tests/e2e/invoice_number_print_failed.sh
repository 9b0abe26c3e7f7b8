# An invoice whose print fails after its number was drawn (the PDF file cannot be made: its
# directory is not there) keeps no number: the failure is said, the case holds no number and the
# counter stands where it stood, so the next print of the invoice from the same window, once the
# directory is there, gets that very number and the case keeps it.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/damage.bash"
new_installation
invoice_fixture  # case 4711 with its invoice, 1592.50
PDF="$E2E_TMP/gibtsnicht/r.pdf"
number() {
  "$RTCLI" eval --data "$DATA" 'DbUseArea(.T.,,"best",,.T.)' "'[' + AllTrim(rechnr) + ']'" 2>&1 | tail -n 1
}
bg_play A <<P
$SEARCH 4711
press suche Nr.
key Alt+R
press Rechnung erstellen
choose $PDF
key Alt+D
key F10
answer Abbrechen
eval '[' + AllTrim(1->rechnr) + ']'
wait $SIG/made
key Alt+D
key F10
answer OK
key F10
answer Yes
key F10
P
reach A made
[ ! -e "$E2E_TMP/gibtsnicht" ] || fail "the directory was made"
mkdir "$E2E_TMP/gibtsnicht"
go made
bg_end A
expect_rc 0
expect_line "@box Fehler | Die Datei r.pdf kann nicht angelegt werden. Das Verzeichnis ist nicht vorhanden. Blatt BL_R -> Abbrechen"
expect_line "= []"
pdf_has "$PDF" "Rechnung Nr\. +61201" "Gesamtbetrag +1592\.50"
[ "$(number)" = "[61201]" ] || fail "the case holds $(number) after the print that went out"
pass
