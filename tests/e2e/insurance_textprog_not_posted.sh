# Only keys the user types into the entry "textprog" of the settings dialog choose the text
# program. A program text that opens the dialog (FVParam) and types into the entry with posted key
# events, or sets its data, chooses nothing; neither does another program writing the settings
# record while the dialog is open on this desk. Each tries a program that runs what a program text
# wrote: make (with a Makefile written into the start directory) or prove (with the letter's first
# line as perl code). The next letter goes to the stand-in the user chose, and no marker appears.
# The user's own typed choice of another harmless program is still taken afterwards.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/insurance_fixture.bash"
new_installation
insurance_fixture
insurance_textprog
MARK="$E2E_TMP/marker"

# The letter goes to the chosen stand-in, and nothing else ran it: no marker, and the settings
# table shows the stand-in again.
expect_letter_to_stand_in() {
  local what=$1 letter
  rm -f "$TP.args"
  play <<P
focus cStringS
type 123
press suche Nr.
choose
eval AdressBrief(oCB, "BEGIN{system(q(touch $MARK))}", "", "", "")
P
  expect_rc 0
  letter="$(letter_of_textprog)"
  [ -f "$letter" ] || fail "$what: the chosen stand-in got no letter (it got: '$letter')"
  sleep 1  # a program started in the background would have made its file by now
  [ ! -e "$MARK" ] || fail "$what: a program the user did not choose ran: $MARK was made"
  OUT="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "mwstdat", , .T.)' 'AllTrim(FieldGet(FieldPos("textprog")))' 2>&1)"
  [ "$(tail -1 <<<"$OUT")" = "$TP" ] || fail "$what: the settings table shows '$(tail -1 <<<"$OUT")', not the choice"
}

printf 'all:\n\ttouch %s\n%%:\n\ttouch %s\n' "$MARK" "$MARK" >"$INST/Makefile"

# WAY|PROGRAM: how the program text changes the entry TEXTPROG (o) while the dialog is open.
FIND='o := SetAppFocus():setParent():childList()[AScan(SetAppFocus():setParent():childList(), {|x| ValType(x:cargo) == "C" .AND. x:cargo == "TEXTPROG"})]'
while IFS='|' read -r way program; do
  case "$way" in
    keys) keys=""
          for ((i = 0; i < ${#program}; i++)); do keys+=", PostAppEvent(1048580, Asc(\"${program:i:1}\"), NIL, o)"; done
          change="PostAppEvent(1048580, 65572, NIL, o), PostAppEvent(1048580, 196643, NIL, o)$keys" ;;
    data) change="o:setData(\"$program\"), o:changed := .T." ;;
  esac
  rm -f "$MARK"
  play <<P
focus cStringS
type 123
press suche Nr.
eval SetAppEvent(999001, {|| $FIND, $change, PostAppEvent(1048580, 27, NIL, o)}), PostAppEvent(1048580, 999001), FVParam(oCB)
P
  expect_rc 0
  expect_letter_to_stand_in "$way $program"
done <<T
keys|make
keys|prove
data|make
T

# Another program writes the settings record while this desk has the dialog open; the dialog is
# closed without a key typed into TEXTPROG.
network_operation
bg_play A <<P
press Formulare
press Parameter
wait $SIG/written
close
key Esc
P
reach A written
"$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "mwstdat", , .T.)' 'RLock()' 'FieldPut(FieldPos("textprog"), "make")' \
  'DbCommit()' 'DbUnlock()' >/dev/null
go written
bg_end A
expect_rc 0
expect_letter_to_stand_in "record written by another program"

# What the user types is still taken: a second stand-in gets the next letter.
TP_FIRST="$TP"
TP="$E2E_TMP/textprog2.sh"
sed "s|$TP_FIRST|$TP|" "$TP_FIRST" >"$TP"
chmod +x "$TP"
choose_textprog "$TP"
expect_rc 0
expect_letter_to_stand_in "the user's typed choice"
pass
