# An invoice that would carry an article's turnover past its field: before anything is written the
# user is told which article, where its turnover stands and what it would reach, and asked whether
# it begins anew at 0,00. "Nein" keeps the window with the typed line and writes nothing; "Ja"
# stores the invoice once, the turnover begun anew with its amount. The same for "Aufträge
# übernehmen" in the batch.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
seed 4711 Krämer "art->($(art 500 Gutschrift 2 99.99), FieldPut(FieldPos('umsatzeu'),9999990), FieldPut(FieldPos('umsatz'),9999990), DbCommit(), DbUnlock(), LastRec())"
field() { "$RTCLI" eval --data "$DATA" 'DbUseArea(.T.,,"art",,.T.)' "DbGoto(${REC:-1})" "Str(FieldGet(FieldPos('$1')),12,2)" 2>&1 | tail -1; }
QUESTION="@box Umsatz | Der Umsatz von Artikel 500 \"Gutschrift\" steht bei 9.999.990,00 und käme mit dieser Rechnung auf 10.000.089,99; das Feld fasst höchstens 9.999.999,99."

play <<P
key Alt+R
press Rechnung erstellen
answer No
type 500
key Tab
key F10
answer No
dump
key F10
answer No
key Esc
answer No
key F10
answer Yes
P
expect_rc 0
expect_text "$QUESTION"
expect_no_text "@box Fehler"
expect_line "@dialog Rechnung"
expect_text "Gutschrift"
[ "$(grep -c '^@box Umsatz' <<<"$OUT")" = 2 ] || fail "the question did not come at each F10"
[ "$(field umsatzeu)" = "  9999990.00" ] || fail "the turnover changed although the user said no: $(field umsatzeu)"
[ "$(field bestand)" = "       10.00" ] || fail "the stock moved although nothing was saved: $(field bestand)"
! dump auftr | grep -q Gutschrift || fail "a line was written although nothing was saved"

# "Ja": the invoice stored once, the turnover begun anew with its amount.
play <<P
key Alt+R
press Rechnung erstellen
answer No
type 500
key Tab
key F10
answer Yes
key F10
answer Yes
P
expect_rc 0
expect_text "$QUESTION"
expect_no_text "@box Fehler"
[ "$(field umsatzeu)" = "       99.99" ] || fail "the turnover did not begin anew: $(field umsatzeu)"
[ "$(field bestand)" = "        9.00" ] || fail "the stock: $(field bestand)"
[ "$(dump auftr | grep -c Gutschrift)" = 1 ] || { OUT="$(dump auftr)"; fail "the line is not stored once"; }

# The batch: Porto (BAR, 10.00) raised to 12.00 would carry BAR's turnover from 9.999.999,00 to
# 10.000.001,00.
rm -rf "$INST"
new_installation
batch_fixture
OUT="$("$SVCLI" eval --home "$INST" "art->(DbAppend(), FieldPut(FieldPos('art_lei'),'BAR'), FieldPut(FieldPos('bez'),'Barauslage'), FieldPut(FieldPos('bestand'),50), FieldPut(FieldPos('umsatzeu'),9999999), DbCommit(), DbUnlock(), LastRec())" 2>&1)" \
  || fail "seeding the article"
BATCH="key Alt+R
press Stapel Barvorlagen
key Right
key Right
type 12
key Enter"
play <<P
$BATCH
press Aufträge übernehmen
answer No
dump
press Aufträge übernehmen
answer Yes
answer OK
key Esc
answer Yes
key F10
P
expect_rc 0
expect_text "@box Umsatz | Der Umsatz von Artikel BAR \"Barauslage\" steht bei 9.999.999,00 und käme mit diesen Zeilen auf 10.000.001,00; das Feld fasst höchstens 9.999.999,99."
expect_no_text "@box Fehler"
expect_line "@dialog Stapelverarbeitung"
[ "$(field umsatzeu)" = "        2.00" ] || fail "the batch's turnover: $(field umsatzeu)"
grep -qE "Porto .*\| +12\.00\|" <<<"$(dump auftr)" || { OUT="$(dump auftr)"; fail "the line is not 12.00"; }
[ "$(dump auftr | grep -cE '^[0-9]+ +\|')" -eq 4 ] || { OUT="$(dump auftr)"; fail "lines were added or lost"; }
pass
