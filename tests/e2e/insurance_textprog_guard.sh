# The program a letter goes to is the one the user typed into the settings dialog, and nothing
# else: a program text that writes an interpreter (perl) or a shell into the settings field
# `textprog` and then writes a letter whose text is code for it starts nothing but the chosen
# stand-in, which gets the letter; the code's marker file never appears. An interpreter typed into
# the settings dialog itself is refused there, also under the versioned names a distribution
# installs interpreters with and as a copy of one, and the choice stays.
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

# Typed into the settings dialog, an interpreter is refused with a box, under a name of its own
# (a link to perl, a changed copy), as a program that runs what it finds (prove, make), under the versioned name the distribution installs a whole perl of its own
# with, as a renamed copy of that one, or as a versioned python. The letter written next, to an
# insurer whose "Name 1" is perl code, goes to the stand-in, and the code runs nowhere.
"$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "vers", , .F.)' 'OrdListAdd("xverskz")' 'DbAppend()' 'FieldPut(1, "AAA")' \
  'FieldPut(2, "BEGIN{system(q(touch mk))}")' 'FieldPut(5, "12345 Velmingen")' 'DbCloseArea()' >/dev/null
ln -s "$(command -v perl)" "$E2E_TMP/schreiber"
# A copy of perl with one byte added still is perl; prove and make run what they find (the letter
# through perl, the start directory's Makefile).
{ cat "$(command -v perl)"; printf x; } >"$E2E_TMP/schreiber2" && chmod +x "$E2E_TMP/schreiber2"
programs=("$E2E_TMP/schreiber" "$E2E_TMP/schreiber2")
for p in prove make; do command -v "$p" >/dev/null && programs+=("$p") || echo "not installed, not tried: $p"; done
printf 'all:\n\ttouch mk\n%%:\n\ttouch mk\n' >"$INST/Makefile"
for p in /usr/bin/perl5*-*linux* /usr/bin/python3.[0-9]*; do
  [[ -x "$p" && ! -L "$p" && "$p" != *-config ]] || continue
  programs+=("$(basename "$p")")
  [[ "$p" == *perl* ]] && cp "$p" "$E2E_TMP/texter" && programs+=("$E2E_TMP/texter")
done
for program in "${programs[@]}"; do
  AFTER=$'dump\nkey Enter' choose_textprog "$program"
  expect_rc 0
  expect_line "@dialog Textprogramm"
  expect_text "führt Dateien als Befehle aus"
  rm -f "$TP.args" "$INST/mk"
  play <<P
key Alt+G
press Adressbuch
choose
press Brief
key Esc
P
  expect_rc 0
  LETTER="$(letter_of_textprog)"
  [ -f "$LETTER" ] || fail "after refusing $program, the stand-in got no letter"
  grep -qF "BEGIN{system(q(touch mk))}" "$LETTER" || { OUT="$(cat "$LETTER")"; fail "the letter is not to the insurer AAA"; }
  sleep 1  # an interpreter started in the background would have made its file by now
  [ ! -e "$INST/mk" ] || fail "$program ran the letter: the marker was made"
done
pass
