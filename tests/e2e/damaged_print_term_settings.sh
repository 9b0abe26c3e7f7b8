# Printing, the appointments and the settings over a table the user left damaged ("Nein" at the
# start): an invoice whose lines or case cannot be written is not printed and draws no number (a
# line of its own that cannot be read is said when it opens), the
# appointments refuse "Neu", typing and "Termine eintragen" with the read-only word, and settings
# whose one record was cut still let the program start and end in order. Nothing is written, no
# error dialog comes, the program goes on.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/damage.bash"
new_installation
invoice_fixture  # case 4711: Sarg Eiche 1500.00, Urne Kupfer 80.50, Kerze 12.00 (the last line)
seed_case 4712 Dritter  # the last case: a cut of best.dbf takes it, not 4711
term() { echo "DbAppend(), FieldPut(FieldPos('datum'),SToD('$1')), FieldPut(FieldPos('tx'),'$2')"; }
OUT="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T.,,"term",,.F.)' 'OrdListAdd("xterm")' 'OrdListAdd("xaufterm")' \
  "$(term 20240315 'Besprechung Meier')" "$(term 20240316 'Blumen Schulz')" 'DbCloseArea()' 2>&1)" \
  || fail "seeding the appointments"
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"
PDF="$E2E_TMP/r.pdf"
READONLY="ist beschädigt: der letzte Datensatz ist unvollständig. Sie kann bis zum nächsten Start nur gelesen werden."
INVOICE="$SEARCH 4711
press suche Nr.
key Alt+R
press Rechnung erstellen"
# unchanged FILE...: the tables are byte for byte as before the play.
declare -A before=()
remember() { for f in "$@"; do before[$f]="$(sum "$f")"; done; }
unchanged() { for f in "${!before[@]}"; do [ "$(sum "$f")" = "${before[$f]}" ] || fail "$f changed"; done; before=(); }

# The invoice over its lines (the cut takes Kerze) and over the cases: refused, nothing numbered.
# The lines are refused at Alt+D, before the preview; the case when printing draws the number.
# The cut line of the case is said at the opening, its total is not taken for the case's.
for row in "auftr.dbf|answer OK||" "best.dbf||choose $PDF|key F10"; do
  IFS='|' read -r table opening chooser preview <<<"$row"
  fresh
  damage "$table" cut1
  remember "$table" best.dbf mwstdat.dbf
  rm -f "$PDF"
  play <<P
answer No
$INVOICE
$opening
$chooser
key Alt+D
answer OK
$preview
key F10
dump
key F10
answer Yes
P
  expect_rc 0
  expect_text "@box Nur lesen | Die Tabelle $table $READONLY Die Rechnung wird nicht gedruckt."
  [ -z "$opening" ] || expect_text "@box Nur lesen | Die Tabelle $table $READONLY Eine unvollständige Zeile gehört zu diesem Auftrag: Sie fehlt in der Rechnung und in ihrer Summe. -> OK"
  expect_no_text "@box Fehler"
  expect_text "@dialog Sorvanta  -  "
  [ ! -e "$PDF" ] || fail "$table: an invoice was printed: $(pdftotext -layout "$PDF" - | grep -E 'Nr\.|Gesamt')"
  unchanged
done

# The case sheet over the cut cases: printed as the case stands, nothing written.
fresh
damage best.dbf cut1
remember best.dbf
play <<P
answer No
$SEARCH 4711
press suche Nr.
choose $PDF
key Alt+D
key F10
maybe OK Gedruckt
key F10
answer Yes
P
expect_rc 0
expect_no_text "@box Fehler"
pdf_has "$PDF" "Krämer"
unchanged

# The appointments over their cut table: "Neu", the typing and "Termine eintragen" refused at once,
# the window and the case window go on, the case's own typing stored.
fresh
damage term.dbf cut1
remember term.dbf
play <<P
answer No
$SEARCH 4711
press suche Nr.
press Termine
press Neu
answer OK
maybe OK Die Eingabe wird nicht gespeichert
type 17032024
key Tab
type Dritter Termin
key Tab
dump
key Esc
key Alt+B
focus b_ort
type Waldfriedhof
focus beerd_dat
type 12032024
press Termine eintragen
answer OK
dump
key F10
answer Yes
P
expect_rc 0
expect_text "@box Nur lesen | Die Tabelle term.dbf $READONLY Die Eingabe wird nicht gespeichert."
expect_text "@box Nur lesen | Die Tabelle term.dbf $READONLY Die Termine werden nicht eingetragen."
expect_no_text "@box Fehler"
expect_no_text "Dritter Termin"
expect_line "b_ort=Waldfriedhof"
unchanged
expect_in_table best "Waldfriedhof"

# The settings' one record cut, or the whole file emptied: the start goes on read-only, an invoice
# is not numbered, the end is in order; the next start asks again.
declare -A CLAUSE=([cut1]="der letzte Datensatz ist unvollständig." [empty]="die Datei ist leer, sie enthält keinen Datensatz mehr.")
for kind in cut1 empty; do
  fresh
  damage mwstdat.dbf $kind
  remember mwstdat.dbf best.dbf
  rm -f "$PDF"
  play <<P
answer No
$INVOICE
choose $PDF
key Alt+D
key F10
answer OK
key F10
maybe No speichern
dump
key F10
answer Yes
P
  expect_rc 0
  expect_text "@box Tabelle beschädigt | Die Tabelle mwstdat.dbf ist beschädigt: "
  expect_text "@box Nur lesen | Die Tabelle mwstdat.dbf ist beschädigt: ${CLAUSE[$kind]} Sie kann bis zum nächsten Start nur gelesen werden. Die Rechnung wird nicht gedruckt."
  expect_no_text "@box Fehler"
  expect_text "@dialog Sorvanta  -  "
  [ ! -e "$PDF" ] || fail "mwstdat.dbf ($kind): an invoice was printed"
  unchanged
  play <<P
answer No
key F10
answer Yes
P
  expect_rc 0
  expect_text "@box Tabelle beschädigt | Die Tabelle mwstdat.dbf ist beschädigt: "
done
pass
