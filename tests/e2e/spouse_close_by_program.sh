# A window opened over the case window runs its own loop: whatever a description row's program
# text does to it, the window is never taken away under that loop. Here the spouse dialog (Alt+P),
# whose button row reaches the dialog through its drawing area: its destroy, its close and a close
# sent to it do nothing (none is taken as the user's close, which stores), and the typing goes on,
# Esc storing it. The case window goes on in each, F10 storing the case.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"

BUTTON='focus FIELD_POS;type 545;focus FIELD_NAME;type Schliessen;focus SPAT;type 350;focus ZEIT;type 9;focus BRT;type 60;focus HOT;type 22'
SPOUSE='oCB:setParent()'

# WHAT^the row's text^what the user does after pressing the button^the first name stored
while IFS='^' read -r -u 3 what text after stored; do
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
key Alt+A
key Alt+P
focus eh_vname
type Erika
press Schliessen
$(tr ';' '\n' <<<"$after")
focus geb_name
type Meier
dump
answer No
key F10
P
  expect_rc 0
  expect_line "geb_name=Meier"
  expect_no_text "A C H T U N G"
  OUT="$(dump best)"
  grep -F "Mustermann" <<<"$OUT" | grep -F "Meier" | grep -qF "$stored" ||
    fail "$what: the case was not stored as typed: $(grep -F 4711 <<<"$OUT")"
done 3<<T
its destroy^$SPOUSE:destroy()^dump;focus eh_vname;type Anna;key Esc^ErikaAnna
a close sent to it^$SPOUSE:handleEvent(1048632, 1, NIL)^dump;focus eh_vname;type Anna;key Esc^ErikaAnna
its close^$SPOUSE:close()^dump;focus eh_vname;type Anna;key Esc^ErikaAnna
T
pass
