# Ending the program is the user's answer alone. A close of the case window that a description
# row's program text posts, whatever its parameters and from wherever it runs (a button, an entry's
# leave slot), asks "Programm sofort beenden." as the user's own close does; "Nein" keeps the
# window and the typing, which F10 then stores. A close handed to the window object itself (also by
# the spouse dialog's loop) and a program text's destroy, hide or move into another window that it
# destroys do nothing: the window stays, shown, with the typing.
# The data set switch (a data set number in cV) still closes without the question and builds the
# window again. The user's own close still asks, and "Ja" ends the program with the typing stored.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"

BUTTON='focus FIELD_POS;type 16;focus FIELD_NAME;type Schliessen;focus SPAT;type 358;focus ZEIT;type 2;focus BRT;type 100;focus HOT;type 22'
VORNAME='oBest:XbpObjekt(oBest:SingleZeile, "vorname")'
QUESTION="@box Programm sofort beenden. | Bestätigen mit J? -> No"

# WHAT^its kind^its other columns in the editor (";" between lines)^its text^what runs it^does it ask
while IFS='^' read -r -u 3 what kind row text run asks; do
  rm -rf "$INST" "$E2E_TMP/home"
  new_installation
  play <<P
$(case_screen_new_row)
focus FIELD_TYPE
type $kind
$(tr ';' '\n' <<<"$row")
focus TEXT
type $text
key F10
P
  expect_rc 0
  "$SVCLI" rows "$DATA" s_best | grep -qF -- "$text" || fail "$what: the row was not saved"
  answer=""
  [ "$asks" = yes ] && answer="answer No"
  play <<P
focus cStringN
type 4711
press Neu
focus name
type Mustermann
focus vorname
type Hans
$answer
$(tr ';' '\n' <<<"$run")
focus geb_name
type Meier
eval oBestMaske:isVisible()
dump
answer No
key F10
P
  expect_rc 0
  n=$(grep -cxF -- "$QUESTION" <<<"$OUT" || true)
  want=1
  [ "$asks" = yes ] && want=2
  [ "$n" -eq "$want" ] || fail "$what: the exit question came $n times, not $want"
  grep -qxF "= .T." <<<"$OUT" || fail "$what: the window is not shown"
  expect_line "name=Mustermann"
  expect_line "geb_name=Meier"
  OUT="$(dump best)"
  grep -F "Mustermann" <<<"$OUT" | grep -F "Hans" | grep -qF "Meier" ||
    fail "$what: the typing was not stored: $(grep -F 4711 <<<"$OUT")"
done 3<<T
a close with a first parameter^P^$BUTTON^PostAppEvent(1048632, 1, , oCB)^press Schliessen^yes
a close without parameters^P^$BUTTON^PostAppEvent(1048632, , , oCB)^press Schliessen^yes
a close to the window with a text^P^$BUTTON^PostAppEvent(1048632, "x", , oBestMaske)^press Schliessen^yes
a close to no object^P^$BUTTON^PostAppEvent(1048632, 1)^press Schliessen^yes
a negative data set number^P^$BUTTON^cV := "-1", PostAppEvent(1048632, 1, , oCB)^press Schliessen^yes
a close from an entry's leave slot^v^focus FIELD_POS;type 480^$VORNAME:killInputFocus := {|| PostAppEvent(1048632, 1, , oCB)}^key Tab^yes
a close sent to the window object^P^$BUTTON^oBestMaske:handleEvent(1048632, 1, NIL)^press Schliessen^no
the window destroyed^P^$BUTTON^oBestMaske:destroy()^press Schliessen^no
the window hidden^P^$BUTTON^oBestMaske:hide()^press Schliessen^no
the window moved into another^P^$BUTTON^oD := XbpDialog():new(), oD:create(), oBestMaske:setParent(oD), oD:destroy()^press Schliessen^no
a close passed on by the spouse dialog^P^focus FIELD_POS;type 545;focus FIELD_NAME;type Schliessen;focus SPAT;type 350;focus ZEIT;type 9;focus BRT;type 60;focus HOT;type 22^PostAppEvent(1048632, 1, , oBestMaske)^key Alt+A;key Alt+P;press Schliessen;key Esc;key Alt+V^no
the data set switch^P^$BUTTON^cV := "1", PostAppEvent(1048632, 1, , oCB)^press Schliessen^no
T

# The user's own close button asks; "Ja" ends the program, the typing stored.
rm -rf "$INST" "$E2E_TMP/home"
new_installation
play <<'P'
focus cStringN
type 4711
press Neu
focus name
type Mustermann
answer Yes
close
P
expect_rc 0
expect_text "@box Programm sofort beenden. | Bestätigen mit J? -> Yes"
expect_no_text "@dialog"
OUT="$(dump best)"
grep -qF "Mustermann" <<<"$OUT" || fail "the user's close: the typing was not stored"
pass
