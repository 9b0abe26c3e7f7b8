# The program a letter goes to is the one the user typed into the settings dialog, and nothing
# else: a program text that writes an interpreter (perl) or a shell into the settings field
# `textprog` and then writes a letter whose text is code for it starts nothing but the chosen
# stand-in, which gets the letter; the code's marker file never appears. An interpreter typed into
# the settings dialog itself is refused there, and the choice stays.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/insurance_fixture.bash"
new_installation
insurance_fixture
insurance_textprog
MARK="$E2E_TMP/marker"
command -v perl >/dev/null || { echo "no perl"; exit 77; }

# PROGRAM|CODE: the program a program text writes into the settings table, the letter's first line.
while IFS='|' read -r program code; do
  rm -f "$TP.args" "$MARK"
  play <<P
focus cStringS
type 123
press suche Nr.
eval DbUseArea(.T.,,"mwstdat",,.F.,.F.), FieldPut(FieldPos("textprog"), "$program"), DbCommit(), DbCloseArea(), DbSelectArea(1)
choose
eval AdressBrief(oCB, "$code", "", "", "")
P
  expect_rc 0
  LETTER="$(letter_of_textprog)"
  [ -f "$LETTER" ] || fail "$program: the chosen text program got no letter (it got: '$LETTER')"
  grep -qF -- "$code" "$LETTER" || { OUT="$(cat "$LETTER")"; fail "$program: the letter lacks its first line"; }
  sleep 1  # an interpreter started in the background would have made its file by now
  [ ! -e "$MARK" ] || fail "$program ran the letter: $MARK was made"
done <<T
perl|BEGIN{system(q(touch $MARK))}
sh|touch $MARK
/bin/bash|touch $MARK
T

# Typed into the settings dialog, an interpreter under a name of its own is refused with a box.
ln -s "$(command -v perl)" "$E2E_TMP/schreiber"
AFTER=$'dump\nkey Enter' choose_textprog "$E2E_TMP/schreiber"
expect_rc 0
expect_line "@dialog Textprogramm"
expect_text "führt Dateien als Befehle aus"
rm -f "$TP.args"
play <<P
key Alt+G
press Adressbuch
choose
press Brief
key Esc
P
expect_rc 0
[ -f "$(letter_of_textprog)" ] || fail "after the refused choice, the stand-in got no letter"
pass
