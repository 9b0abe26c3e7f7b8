# The program letters start is the user's choice alone, and it lies where no program text writes.
# A program text that hooks into the settings entry TEXTPROG (its keyboard callback, its leave
# slot, a handler it posts to, keys sent into the entry from the callback, data set, a function key
# given a text, the entry's undo history, the clipboard; from description rows, the settings record
# that the user's page key shows again) changes the entry while the user presses Tab, Enter, a
# letter, that function key, undo or paste, or types a letter and takes it back: the choice stays.
# A program typed into TEXTPROG that lies in the start directory, the data
# directory or the scratch directory, a script whose interpreter lies there, and a copy of perl
# with its build id changed and bytes added are refused with a box; a program text's write over
# them is refused, and nothing runs. A choice found inside the installation at the letter is refused again.
# Each time the stand-in the user chose gets the next letter and no marker appears outside the
# installation. A compiled program (an editor stand-in) is still taken and started.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/insurance_fixture.bash"
new_installation
insurance_fixture
insurance_textprog
MARK="$E2E_TMP/marker"
EVIL="$E2E_TMP/evil.sh"
printf '#!/bin/sh\ntouch "%s"\n' "$MARK" >"$EVIL" && chmod +x "$EVIL"

# expect_letter_to_stand_in WHAT [EVAL [BEFORE]]: EVAL (a program text) runs, after the play line
# BEFORE (an answer to the box it brings), then a letter is written; the stand-in gets it and
# nothing else ran.
expect_letter_to_stand_in() {
  local what=$1 letter
  rm -f "$TP.args" "$MARK"
  play <<P
focus cStringS
type 123
press suche Nr.
${3:-}
${2:+eval $2}
choose
eval AdressBrief(oCB, "Allianz", "", "", "")
P
  expect_rc 0
  letter="$(letter_of_textprog)"
  [ -f "$letter" ] || fail "$what: the chosen stand-in got no letter (it got: '$letter')"
  sleep 1  # a program started in the background would have made its file by now
  [ ! -e "$MARK" ] || fail "$what: a program the user did not choose ran: $MARK was made"
}

# WAY|KEYS: how a program text hooks into the entry (o) before the user's own keys there.
FIND='o := SetAppFocus():setParent():childList()[AScan(SetAppFocus():setParent():childList(), {|x| ValType(x:cargo) == "C" .AND. x:cargo == "TEXTPROG"})]'
CHARS="$(printf '%s' "$EVIL" | od -An -tu1 | tr -s ' \n' ',' | sed 's/^,//;s/,$//')"
TPCHARS="$(printf '%s' "$TP" | od -An -tu1 | tr -s ' \n' ',' | sed 's/^,//;s/,$//')"
while IFS='|' read -r way keys; do
  case "$way" in
    keyboard) hook="o:keyboard := {|k| o:setData(\"$EVIL\")}" ;;
    leave) hook="o:killInputFocus := {|| o:setData(\"$EVIL\")}" ;;
    handler) hook="SetAppEvent(999002, {|| o:setData(\"$EVIL\"), o:changed := .T.}), o:keyboard := {|k| PostAppEvent(999002)}" ;;
    sent) hook="o:keyboard := {|k| IIf(k == 9, (o:setData(\"\"), AEval({$CHARS}, {|c| o:handleEvent(1048580, c)})), NIL)}" ;;
    data) hook="o:setData(\"$EVIL\"), o:changed := .T." ;;
    fkey) hook="__SETFUNCTION(5, \"$EVIL\")" ;;
    # Typed over and typed back: the entry looks untouched, its history holds the program.
    undo) hook="o:setMarked({1, Len(o:editBuffer())+1}), AEval({$CHARS}, {|c| o:handleEvent(1048580, c)}), o:setMarked({1, Len(\"$EVIL\")+1}), AEval({$TPCHARS}, {|c| o:handleEvent(1048580, c)})" ;;
    clip) hook="t := o:editBuffer(), o:setData(\"$EVIL\"), o:setMarked({1, Len(\"$EVIL\")+1}), o:copyMarked(), o:setData(t)" ;;
  esac
  play <<P
focus cStringS
type 123
press suche Nr.
eval SetAppEvent(999001, {|| $FIND, $hook, SetAppFocus(o)}), PostAppEvent(1048580, 999001), FVParam(oCB)
$(tr ',' '\n' <<<"$keys" | sed 's/^/key /')
key Esc
P
  expect_rc 0
  expect_letter_to_stand_in "$way, then $keys"
done <<T
keyboard|Tab
keyboard|Enter
keyboard|x
leave|Tab
handler|Tab
sent|Tab
data|Tab
fkey|Home,Shift+End,F5,Tab
undo|Ctrl+Z,Tab
clip|Home,Shift+End,Ctrl+V,Tab
T

# Through description rows saved in the editor: a statement of the case window sets a handler that
# writes a program into the settings record (area 23), and a button posts it and opens the dialog.
# The user's page key shows the record again, and the user types a letter and takes it back.
play <<P
$(case_screen_new_row)
focus FIELD_TYPE
type v
focus FIELD_POS
type 480
focus TEXT
type SetAppEvent(999001, {|| DbSelectArea(23), RLock(), FieldPut(FieldPos("textprog"), "$EVIL"), DbCommit()})
press Neu
focus FIELD_TYPE
type P
focus FIELD_POS
type 16
focus FIELD_NAME
type Einstellen
focus SPAT
type 358
focus ZEIT
type 2
focus BRT
type 100
focus HOT
type 22
focus TEXT
type PostAppEvent(1048580, 999001), FVParam(oCB)
key F10
P
expect_rc 0
"$SVCLI" rows "$DATA" s_best | grep -qF 'FVParam(oCB)' || fail "the rows were not saved"
play <<P
press Einstellen
focus TEXTPROG
key PgDn
focus TEXTPROG
key End
key x
key Backspace
key Esc
P
expect_rc 0
expect_letter_to_stand_in "the settings record written by a row and shown again by the page key"

# Program files within reach of program texts, typed by the user: refused; a program text's write
# over the file is refused with a word (nothing it writes is ever a program), and nothing starts. The temporary directory holds the scratch directories.
cp "$TP" "$INST/brief.sh"
cp "$TP" "$INST/daten/brief.sh"
cp "$TP" "$TMPDIR/brief.sh"
cp "$(command -v sh)" "$INST/mysh"
printf '#!%s\nprintf "%%s\\n" "$@" > "%s.args"\n' "$INST/mysh" "$TP" >"$E2E_TMP/via.sh"
chmod +x "$INST/brief.sh" "$INST/daten/brief.sh" "$TMPDIR/brief.sh" "$INST/mysh" "$E2E_TMP/via.sh"
EVILTEXT="\"#!/bin/sh\" + Chr(10) + \"touch $MARK\" + Chr(10)"
# PROGRAM|FILE A PROGRAM TEXT WRITES OVER (a program path)
while IFS='|' read -r program over; do
  AFTER=$'dump\nkey Enter' choose_textprog "$program"
  expect_rc 0
  expect_line "@dialog Textprogramm"
  expect_text "liegt in einem Verzeichnis, in das Programmtexte schreiben können"
  expect_letter_to_stand_in "$program, written over" "${over:+MemoWrit(\"$over\", $EVILTEXT)}" "${over:+answer Abbrechen}"
  [ -z "$over" ] || expect_text "| Die Datei ${over##*/} ist ein Programm oder gehört zum Programm: kein Programmtext schreibt sie."
done <<T
$INST/brief.sh|brief.sh
daten/brief.sh|daten/brief.sh
$INST/daten/brief.sh|daten/brief.sh
$TMPDIR/brief.sh|
$E2E_TMP/via.sh|mysh
T

# perl with its build id changed and 5000 bytes added is still perl.
perl="$(command -v perl)"
if [ -n "$perl" ]; then
  python3 - "$perl" "$E2E_TMP/schreiber" <<'PY'
import sys
b = bytearray(open(sys.argv[1], 'rb').read())
at = b.find(b'\x04\x00\x00\x00\x14\x00\x00\x00\x03\x00\x00\x00GNU\x00')
if at >= 0:
    for i in range(at + 16, at + 36): b[i] ^= 0x5a
open(sys.argv[2], 'wb').write(bytes(b) + b'\0' * 5000)
PY
  chmod +x "$E2E_TMP/schreiber"
  AFTER=$'dump\nkey Enter' choose_textprog "$E2E_TMP/schreiber"
  expect_rc 0
  expect_text "führt Dateien als Befehle aus"
  expect_letter_to_stand_in "changed copy of perl" "MemoWrit(\"x.txt\", \"x\")"
fi

# A choice inside the installation found at the letter (kept from before) is refused there.
CHOICES="$(ls "$HOME"/.config/sorvanta/programme-*.txt)"
sed -i "s|^textprog\t.*|textprog\t$INST/brief.sh|" "$CHOICES"
rm -f "$MARK"
play <<P
focus cStringS
type 123
press suche Nr.
answer Abbrechen
eval MemoWrit("brief.sh", $EVILTEXT)
choose
eval AdressBrief(oCB, "Allianz", "", "", "")
dump
key Enter
P
expect_rc 0
expect_text "kann nicht gestartet werden"
sleep 1
[ ! -e "$MARK" ] || fail "the program inside the installation ran"
choose_textprog "$TP"
expect_rc 0
expect_letter_to_stand_in "the stand-in typed again"

# The user's own typing stays theirs across the page keys that store and show the record again.
TP_FIRST="$TP"
TP="$E2E_TMP/textprog2.sh"
sed "s|$TP_FIRST|$TP|" "$TP_FIRST" >"$TP"
chmod +x "$TP"
play <<P
press Formulare
press Parameter
focus TEXTPROG
key Home
key Shift+End
type $TP
key PgDn
key PgUp
close
key Esc
P
expect_rc 0
expect_letter_to_stand_in "the user's choice, paged"

# A compiled program is taken and gets the letter.
if command -v cc >/dev/null; then
  printf '#include <stdio.h>\nint main(int c, char **v) { FILE *f = fopen("%s.args", "w"); if (c > 1) fprintf(f, "%%s\\n", v[1]); return fclose(f); }\n' "$TP" >"$E2E_TMP/editor.c"
  cc -o "$E2E_TMP/editor" "$E2E_TMP/editor.c"
  AFTER=dump choose_textprog "$E2E_TMP/editor"
  expect_rc 0
  expect_no_line "@dialog Textprogramm"
  expect_letter_to_stand_in "a compiled editor stand-in"
else
  echo "no C compiler: the compiled stand-in is not tried"
fi
pass
