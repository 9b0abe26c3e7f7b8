# A screen row whose text runs over the case table and leaves it past its last record (a copy, a
# sort, a walk over every case, a search that finds nothing, an order with no entries, a skip past
# the end), or that gives it an order moving it to the order's first case unseen (an index made, the
# first index added), by a button or a leave step, also when the text fails afterwards: the case
# window stays on the case the user had open, and what the user types next is stored in that case; a
# text that goes to another case itself after its order shows that case and the typing goes there. No blank
# case is appended. The same button in the articles window on a new article not yet stored: the
# article typed afterwards is stored, once.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"

button='focus FIELD_POS;type 16;focus FIELD_NAME;type Teilen;focus SPAT;type 358;focus ZEIT;type 2;focus BRT;type 100;focus HOT;type 22'
leave='focus FIELD_POS;type 61;focus FIELD_NAME;type name'
# WHAT^its kind^its other columns in the editor (";" between lines)^its text^what runs it in the case window^the word it shows, if any^the case shown after it, when the text moves on purpose (name and number)
while IFS='^' read -r -u 3 what kind row text run said name nr; do
  name="${name:-Beispiel}" nr="${nr:-4712}"
  rm -rf "$INST" "$E2E_TMP/home"
  new_installation
  play <<P
$(case_screen_new_row)
focus FIELD_TYPE
type $kind
$(tr ';' '\n' <<<"${!row}")
focus TEXT
type $text
key F10
P
  expect_rc 0
  "$SVCLI" rows "$DATA" s_best | grep -qF -- "$text" || { OUT="$("$SVCLI" rows "$DATA" s_best | grep Teilen)"; fail "$what: the row was not saved"; }
  play <<P
focus cStringN
type 4711
press Neu
focus name
type Mustermann
focus cStringN
type 4712
press Neu
focus name
type Beispiel
$(tr ";" "\n" <<<"$run")
focus vorname
type Hans
dump
key F10
answer Yes
P
  expect_rc 0
  expect_no_text "@box Fehler"
  [ -z "$said" ] || expect_text "$said"
  expect_line "name=$name"
  expect_line "vorname=Hans"
  OUT="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "best", , .T.)' 'LastRec()' \
    "Locate({|| FieldGet(FieldPos(\"auftrnr\")) == $nr})" 'Trim(FieldGet(FieldPos("vorname")))' 2>&1)"
  [ "$(sed -n 2p <<<"$OUT")" = 2 ] || fail "$what: the case table holds other than the two cases"
  [ "$(tail -1 <<<"$OUT")" = Hans ] || fail "$what: Hans was not stored in case $nr"
done 3<<'T'
a copy of the table^P^button^DbCopyTo("kopie")^press Teilen^
a sorted copy^P^button^DbSort("kopie", {"name"})^press Teilen^
a walk over every case^P^button^DbEval({|| .T.})^press Teilen^
a search that finds nothing^P^button^Locate({|| .F.})^press Teilen^
an order with no entries^P^button^DbCopyStruct("leer"),DbUseArea(.T.,,"leer"),OrdCreate("leer",,"name"),DbCloseArea(),DbSelectArea(1),OrdListClear(),OrdListAdd("leer")^press Teilen^
a skip past the last case^P^button^DbGoBottom(), DbSkip(1)^press Teilen^
a copy, then a fault^P^button^DbCopyTo("kopie"), 1/0^press Teilen;answer OK^Eine Zahl wurde durch null geteilt.
a copy when a field is left^k^leave^DbCopyTo("kopie")^key Tab^
an index made^P^button^OrdCreate("nummer",,"auftrnr")^press Teilen^
an index made the older way^P^button^DbCreateIndex("nummer","auftrnr")^press Teilen^
the first index added^P^button^OrdCreate("nummer",,"auftrnr"),DbGoTo(2),OrdListClear(),OrdListAdd("nummer")^press Teilen^
an index made when a field is left^k^leave^OrdCreate("nummer",,"auftrnr")^key Tab^
an index made, then the first case^P^button^OrdCreate("nummer",,"auftrnr"),DbGoTop()^press Teilen^^Mustermann^4711
T

# The articles window, on a new article not yet stored (its description is the editor's first).
rm -rf "$INST" "$E2E_TMP/home"
new_installation
play <<P
press Formulare
press Masken
press Bearbeiten
press Neu
focus FIELD_TYPE
type P
$(tr ';' '\n' <<<'focus FIELD_POS;type 250;focus FIELD_NAME;type Kopie;focus SPAT;type 320;focus ZEIT;type 13;focus BRT;type 100;focus HOT;type 24')
focus TEXT
type DbCopyTo("kopie")
key F10
P
expect_rc 0
"$SVCLI" rows "$DATA" s_art | grep -qF 'DbCopyTo("kopie")' || fail "the articles' row was not saved"
play <<P
key Alt+R
press Artikel/Leistungen
press Neu
press Kopie
focus art_lei
type 900
focus bez
type Name neun
dump
key F10
answer Yes
key F10
P
expect_rc 0
expect_line "art_lei=900"
expect_line "bez=Name neun"
OUT="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "art", , .T.)' 'LastRec()' 'Trim(FieldGet(FieldPos("bez")))' 2>&1)"
[ "$(tail -2 <<<"$OUT" | tr '\n' '|')" = "1|Name neun|" ] || fail "the new article was not stored once"
pass
