# Copying a case or deleting one moves its lines' articles: a turnover (in either currency) that
# would leave its field is told before anything is written, naming the article, where its turnover
# stands and what it would reach, and the user is asked whether it begins anew at 0,00. "Nein":
# nothing is copied or deleted, nothing moves; "Ja": done once, the turnover begun anew. A
# turnover that fits is moved without a question.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/damage.bash"
new_installation
# Case 4711 with one line of article 500 (99,99 EUR, 195,56 DM).
seed 4711 Krämer "art->($(art 500 Gutschrift 2 99.99), DbCommit(), DbUnlock(), LastRec())" \
  "auftr->(DbAppend(), FieldPut(FieldPos('auftrnr'),4711), FieldPut(FieldPos('kennz'),'2'), FieldPut(FieldPos('zeile'),' 1'), FieldPut(FieldPos('zugr_z_st'),'500'), FieldPut(FieldPos('bezeich'),'Gutschrift'), FieldPut(FieldPos('betrageu'),99.99), FieldPut(FieldPos('betrag'),195.56), DbCommit(), DbUnlock(), LastRec())"
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"
field() { "$RTCLI" eval --data "$DATA" 'DbUseArea(.T.,,"art",,.T.)' "Str(FieldGet(FieldPos('$1')),12,2)" 2>&1 | tail -1; }
cases() { dump best | grep -E '^[0-9]+ +\|' | grep -c "Krämer" || true; }

# turnover EUR DM: a fresh installation, the article's turnovers set.
turnover() {
  rm -rf "$INST"; cp -a "$BASE" "$INST"
  OUT="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T.,,"art",,.F.)' "FieldPut(FieldPos('umsatzeu'),$1)" \
    "FieldPut(FieldPos('umsatz'),$2)" 'DbCommit()' 'DbCloseArea()' 2>&1)" || fail "setting the turnover"
}
SHOW="$SEARCH 4711
press suche Nr."
COPY="$SHOW
focus cStringK
type 5000
press Kopieren"
DELETE="$SHOW
answer Yes
press Löschen"

# row NAME KEYS ANSWER QUESTION: the keys, the turnover question answered; the program ended.
row() {
  play <<P
$2
answer $3
dump
key F10
answer Yes
P
  expect_rc 0
  expect_no_text "@box Fehler"
  expect_text "@box Umsatz | $4"
  [ "$(grep -c '^@box Umsatz' <<<"$OUT")" = 1 ] || fail "$1: not one question"
}

# Copy, the EUR turnover near its top. Nein: no copy, nothing moved.
Q="Der Umsatz von Artikel 500 \"Gutschrift\" steht bei 9.999.990,00 und käme mit dieser Kopie auf 10.000.089,99; das Feld fasst höchstens 9.999.999,99."
turnover 9999990 100
row copy_no "$COPY" No "$Q Soll der Umsatz des Artikels mit dieser Kopie bei 0,00 neu beginnen? Bei Nein: der Auftrag wird nicht kopiert. -> No"
expect_text "@notice Auftrag nicht kopiert."
[ "$(cases)" = 1 ] || fail "copy_no: the case was copied"
[ "$(field umsatzeu)" = "  9999990.00" ] && [ "$(field bestand)" = "       10.00" ] || fail "copy_no: the article moved: $(field umsatzeu) $(field bestand)"
# Ja: copied once, both turnovers begun anew with the line's amounts.
turnover 9999990 100
row copy_yes "$COPY" Yes "$Q"
expect_text "@notice Auf neue Auftrag-Nr.:   5000 kopiert."
[ "$(cases)" = 2 ] || fail "copy_yes: not two cases"
[ "$(field umsatzeu)" = "       99.99" ] && [ "$(field umsatz)" = "      195.56" ] && [ "$(field bestand)" = "        9.00" ] \
  || fail "copy_yes: turnover $(field umsatzeu) / $(field umsatz), stock $(field bestand)"
# The DM turnover alone past its field: asked by it.
turnover 100 9999900
row copy_dm "$COPY" No "Der Umsatz in DM von Artikel 500 \"Gutschrift\" steht bei 9.999.900,00 und käme mit dieser Kopie auf 10.000.095,56; das Feld fasst höchstens 9.999.999,99."
[ "$(cases)" = 1 ] || fail "copy_dm: the case was copied"

# Delete, the EUR turnover near its bottom. Nein: the case stays, nothing moved.
Q="Der Umsatz von Artikel 500 \"Gutschrift\" steht bei -999.950,00 und käme mit dem Löschen des Auftrags auf -1.000.049,99; das Feld fasst mindestens -999.999,99."
turnover -999950 0
row delete_no "$DELETE" No "$Q Soll der Umsatz des Artikels mit dem Löschen des Auftrags bei 0,00 neu beginnen? Bei Nein: der Auftrag wird nicht gelöscht. -> No"
[ "$(cases)" = 1 ] || fail "delete_no: the case was deleted"
[ "$(field umsatzeu)" = "  -999950.00" ] && [ "$(field bestand)" = "       10.00" ] || fail "delete_no: the article moved: $(field umsatzeu) $(field bestand)"
# Ja: deleted, the turnover begun anew and the line's amount taken back from it.
turnover -999950 0
row delete_yes "$DELETE" Yes "$Q"
[ "$(cases)" = 0 ] || fail "delete_yes: the case is still there"
[ "$(field umsatzeu)" = "      -99.99" ] && [ "$(field bestand)" = "       11.00" ] || fail "delete_yes: turnover $(field umsatzeu), stock $(field bestand)"

# Turnovers that fit: copied and deleted without a question, the amounts moved.
turnover 1000 2000
play <<P
$COPY
$SHOW
answer Yes
press Löschen
key F10
answer Yes
P
expect_rc 0
expect_no_text "@box Umsatz"
expect_no_text "@box Fehler"
[ "$(cases)" = 1 ] || fail "fits: not the copy alone left"
[ "$(field umsatzeu)" = "     1000.00" ] && [ "$(field umsatz)" = "     2000.00" ] || fail "fits: turnover $(field umsatzeu) / $(field umsatz)"
pass
