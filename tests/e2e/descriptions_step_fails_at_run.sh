# A screen row whose text compiles but fails only when it runs (a division by zero) is told when
# it runs, naming the description and the row, and the case window goes on with what was typed:
# no error dialog. A leave step ("k") when its field is left, a button ("P") when it is pressed,
# also when the fault lies in a block a function of its text runs; a block a statement ("v")
# hands to an entry when the entry runs it.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"

# WHAT^its kind^its other columns in the editor (";" between lines)^its text^what runs it in the case window^its row^the text the word shows
while IFS='^' read -r -u 3 what kind row text run nr shown; do
  rm -rf "$INST" "$E2E_TMP/home"
  new_installation
  play <<P
press Formulare
press Masken
press Bearbeiten
press Suchen
key Down
key Enter
press Neu
focus FIELD_TYPE
type $kind
$(tr ';' '\n' <<<"$row")
focus TEXT
type $text
key F10
P
  expect_rc 0
  "$SVCLI" rows "$DATA" s_best | grep -qF -- "$text" || fail "$what: the row was not saved"
  play <<P
focus cStringN
type 4711
press Neu
focus name
type Mustermann
maybe OK Zeile $nr
$(tr ';' '\n' <<<"$run")
focus vorname
type Hans
dump
P
  expect_rc 0
  expect_no_text "@box Fehler"
  expect_line "@box Hinweis | Beschreibung s_best, Zeile $nr ($kind): Eine Zahl wurde durch null geteilt. Programmtext: $shown. -> OK"
  expect_line "name=Mustermann"
  expect_line "vorname=Hans"
done 3<<'T'
a leave step^k^focus FIELD_POS;type 61;focus FIELD_NAME;type name^1/0^key Tab^61^1/0
a button^P^focus FIELD_POS;type 16;focus FIELD_NAME;type Teilen;focus SPAT;type 358;focus ZEIT;type 2;focus BRT;type 100;focus HOT;type 22^1/0^press Teilen^16^1/0
a button whose function runs a failing block^P^focus FIELD_POS;type 16;focus FIELD_NAME;type Teilen;focus SPAT;type 358;focus ZEIT;type 2;focus BRT;type 100;focus HOT;type 22^Eval({|| 1/0})^press Teilen^16^Eval({|| 1/0})
a statement's block an entry runs^v^focus FIELD_POS;type 480^oBest:XbpObjekt(oBest:SingleZeile, "vorname"):setInputFocus := {|| 1/0}^focus vorname^480^{|| 1/0}
T
pass
