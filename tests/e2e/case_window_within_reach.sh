# A screen button's program text may move and size the case window, but never out of the user's
# reach: a move on the screen is made as asked; one off the screen keeps the window on it; a size
# below a usable one is made usable; a disable does not outlast the row; it is not made an icon.
# The window's drawing area, which holds every control, stays where the window lays it, shown and
# usable, whatever the text does to it. After each, the user's own keys go on: a first name typed
# is stored by F10.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"

BUTTON='focus FIELD_POS;type 16;focus FIELD_NAME;type Fenster;focus SPAT;type 358;focus ZEIT;type 2;focus BRT;type 100;focus HOT;type 22'
# The window's place and size, and whether it takes input.
GEOMETRY='(p := oBestMaske:currentPos(), z := oBestMaske:currentSize(), d := AppDesktop():currentSize(), LTrim(Str(p[1])) + " " + LTrim(Str(p[2])) + " " + LTrim(Str(z[1])) + " " + LTrim(Str(z[2])) + IIf(p[1] >= 0 .and. p[2] >= 0 .and. p[1] + z[1] <= d[1] .and. p[2] + z[2] <= d[2], " auf dem Schirm", " daneben") + IIf(oBestMaske:isEnabled(), " bedienbar", " gesperrt") + IIf(oCB:isVisible() .and. oCB:isEnabled() .and. oCB:currentPos()[1] == 0 .and. oCB:currentPos()[2] == 0 .and. oCB:currentSize()[1] >= 100 .and. oCB:currentSize()[2] >= 100, ", Fläche da", ", Fläche weg") + IIf(oBestMaske:getFrameState() == 2, ", ein Symbol", ""))'

# WHAT^the row's text^the window afterwards as GEOMETRY says it (a pattern)
while IFS='^' read -r -u 3 what text shown; do
  rm -rf "$INST" "$E2E_TMP/home"
  new_installation
  play <<P
$(case_screen_new_row)
focus FIELD_TYPE
type P
$(tr ';' '\n' <<<"$BUTTON")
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
press Fenster
eval $GEOMETRY
focus vorname
type Erika
answer No
key F10
P
  expect_rc 0
  grep -qxE -- "= $shown" <<<"$OUT" || fail "$what: the window is $(grep -m1 '^= ' <<<"$OUT")"
  expect_no_text "@box Fehler"
  grep -F "Mustermann" <<<"$(dump best)" | grep -qF "Erika" || fail "$what: the first name typed was not stored"
done 3<<'T'
a move and size on the screen^oBestMaske:setSize({400, 300}), oBestMaske:setPos({20, 10})^20 10 400 300 auf dem Schirm bedienbar, Fläche da
a move far off^oBestMaske:setPos({-10000, -10000})^0 0 [0-9]+ [0-9]+ auf dem Schirm bedienbar, Fläche da
a move past the other corner^oBestMaske:setPos({10000, 10000})^[0-9]+ [0-9]+ [0-9]+ [0-9]+ auf dem Schirm bedienbar, Fläche da
no size^oBestMaske:setSize({0, 0})^[0-9]+ [0-9]+ 320 200 auf dem Schirm bedienbar, Fläche da
both at once^oBestMaske:setPosAndSize({-10000, 10000}, {1, 1})^0 [0-9]+ 320 200 auf dem Schirm bedienbar, Fläche da
a disable^oBestMaske:disable()^[0-9]+ [0-9]+ [0-9]+ [0-9]+ auf dem Schirm bedienbar, Fläche da
made an icon^oBestMaske:setFrameState(2)^[0-9]+ [0-9]+ [0-9]+ [0-9]+ auf dem Schirm bedienbar, Fläche da
the drawing area moved off^oCB:setPos({-10000, -10000})^[0-9]+ [0-9]+ [0-9]+ [0-9]+ auf dem Schirm bedienbar, Fläche da
the drawing area sized to nothing^oCB:setSize({0, 0})^[0-9]+ [0-9]+ [0-9]+ [0-9]+ auf dem Schirm bedienbar, Fläche da
the drawing area hidden^oCB:hide()^[0-9]+ [0-9]+ [0-9]+ [0-9]+ auf dem Schirm bedienbar, Fläche da
the drawing area disabled^oCB:disable()^[0-9]+ [0-9]+ [0-9]+ [0-9]+ auf dem Schirm bedienbar, Fläche da
the drawing area destroyed^oCB:destroy()^[0-9]+ [0-9]+ [0-9]+ [0-9]+ auf dem Schirm bedienbar, Fläche da
the drawing area moved into another window^oD := XbpDialog():new(), oD:create(), oCB:setParent(oD), oD:destroy()^[0-9]+ [0-9]+ [0-9]+ [0-9]+ auf dem Schirm bedienbar, Fläche da
T
pass
