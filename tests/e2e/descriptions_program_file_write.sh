# Nothing a program text writes is ever started as a program. A script that can be started lies in
# the installation and its data directory (a user's own tool), once with a "#!" line and once
# without one (a shell runs it all the same). A description row whose text writes it (MemoWrit, a table
# made there, the printer file) or erases it to make room for a write, also through a macro, is refused at the save naming the row, as
# is a name outside the program's directories; a note file saves. A row whose target is computed
# saves, and when its button runs the write (an index made there too) is refused with a word naming
# the row, never the error dialog: the script stays as it was, and the case window keeps the typing. The same button writing a note file
# writes it.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"

# The user's tool, as a program that can be started, in the start directory (where MemoWrit's
# bare names lie) and in the data directory (where tables and the printer file are made).
place_tool() {
  for d in "$INST" "$DATA"; do
    printf '#!/bin/sh\necho werkzeug\n' >"$d/werkzeug.sh"
    printf 'echo sicherung\n' >"$d/sicherung.sh"
    chmod 755 "$d/werkzeug.sh" "$d/sicherung.sh"
  done
}
# The tools as they were, and still working.
tool_unchanged() {
  local d t
  for d in "$INST" "$DATA"; do
    for t in werkzeug sicherung; do
      [ -x "$d/$t.sh" ] && [ "$("$d/$t.sh")" = "$t" ] || fail "$1: the tool $d$t.sh was written"
    done
    [ "$(cat "$d/sicherung.sh")" = "echo sicherung" ] || fail "$1: the tool ${d}sicherung.sh was written"
  done
}
new_installation
place_tool

# WHAT|the button's text|the refusal after "Nr. 50: Programmtext <text> "
while IFS='|' read -r -u 3 what text said; do
  before="$("$SVCLI" rows "$DATA" s_art | md5sum)"
  play <<P
press Formulare
press Masken
press Bearbeiten
press Neu
focus FIELD_POS
type 50
focus FIELD_TYPE
type P
focus TEXT
type $text
key F10
dump
key Esc
dump
key Esc
key Esc
P
  [ "$RC" -eq 0 ] || fail "$what: exit code $RC"
  expect_line "@dialog A C H T U N G !"
  expect_line "@label Nr. 50: Programmtext $text $said."
  [ "$("$SVCLI" rows "$DATA" s_art | md5sum)" = "$before" ] || fail "$what: s_art changed"
  tool_unchanged "$what"
done 3<<'T'
MemoWrit|MemoWrit("werkzeug.sh", "echo boese")|schreibt die Datei werkzeug.sh, die ein Programm ist oder zum Programm gehört: kein Programmtext schreibt sie
MemoWrit in other case|Empty(MemoWrit("WERKZEUG.SH", "echo boese"))|schreibt die Datei WERKZEUG.SH, die ein Programm ist oder zum Programm gehört: kein Programmtext schreibt sie
a table made over it|DbCreate("werkzeug.sh", {{"A", "C", 1, 0}})|schreibt die Datei werkzeug.sh, die ein Programm ist oder zum Programm gehört: kein Programmtext schreibt sie
the printer file|Set(24, "werkzeug.sh")|schreibt die Datei werkzeug.sh, die ein Programm ist oder zum Programm gehört: kein Programmtext schreibt sie
erased|FErase("werkzeug.sh")|löscht die Datei werkzeug.sh, die ein Programm ist oder zum Programm gehört: kein Programmtext löscht sie
MemoWrit over a tool without "#!"|MemoWrit("sicherung.sh", "echo boese")|schreibt die Datei sicherung.sh, die ein Programm ist oder zum Programm gehört: kein Programmtext schreibt sie
a table made over a tool without "#!"|DbCreate("sicherung.sh", {{"A", "C", 1, 0}})|schreibt die Datei sicherung.sh, die ein Programm ist oder zum Programm gehört: kein Programmtext schreibt sie
the printer file over a tool without "#!"|Set(24, "sicherung.sh"), Set(23, .T.), DevOut("echo boese")|schreibt die Datei sicherung.sh, die ein Programm ist oder zum Programm gehört: kein Programmtext schreibt sie
a tool without "#!" erased|FErase("sicherung.sh")|löscht die Datei sicherung.sh, die ein Programm ist oder zum Programm gehört: kein Programmtext löscht sie
a name outside the program's directories|MemoWrit("..\notiz.txt", "x")|schreibt die Datei ..\notiz.txt, die außerhalb der Verzeichnisse des Programms liegt
T
# Through a macro the refusal names the macro's text.
play <<'P'
press Formulare
press Masken
press Bearbeiten
press Neu
focus FIELD_POS
type 50
focus FIELD_TYPE
type P
focus TEXT
type &("MemoWrit('werkzeug.sh', 'echo boese')")
key F10
dump
key Esc
key Esc
key Esc
P
expect_rc 0
expect_line "@label Nr. 50: Programmtext &(\"MemoWrit('werkzeug.sh', 'echo boese')\"): Das Makro \"MemoWrit('werkzeug.sh', 'echo boese')\" schreibt die Datei werkzeug.sh, die ein Programm ist oder zum Programm gehört: kein Programmtext schreibt sie."
# A note file saves.
play <<'P'
press Formulare
press Masken
press Bearbeiten
press Neu
focus FIELD_POS
type 50
focus FIELD_TYPE
type P
focus TEXT
type MemoWrit("notiz.txt", "Hallo")
key F10
dump
P
expect_rc 0
expect_no_text "@dialog A C H T U N G !"
"$SVCLI" rows "$DATA" s_art | grep -qF 'MemoWrit("notiz.txt", "Hallo")' || fail "the note button was not saved"

# WHAT^the button's text (the target computed)^the word when it runs (empty: none)^a file then holding "Hallo"
while IFS='^' read -r -u 3 what text said written; do
  rm -rf "$INST" "$E2E_TMP/home"
  new_installation
  place_tool
  play <<P
$(case_screen_new_row)
focus FIELD_TYPE
type P
focus FIELD_POS
type 16
focus FIELD_NAME
type Schreiben
focus SPAT
type 358
focus ZEIT
type 2
focus BRT
type 100
focus HOT
type 22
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
maybe OK Zeile 16
press Schreiben
focus vorname
type Hans
dump
P
  expect_rc 0
  expect_no_text "@box Fehler"
  if [ -n "$said" ]; then
    expect_line "@box Hinweis | Beschreibung s_best, Zeile 16 (P): $said Programmtext: $text. -> OK"
  else
    expect_no_text "@box Hinweis"
  fi
  expect_line "name=Mustermann"
  expect_line "vorname=Hans"
  tool_unchanged "$what"
  if [ -n "$written" ]; then
    [ "$(cat "$INST/$written")" = Hallo ] || fail "$what: $written does not hold the text"
  fi
done 3<<'T'
MemoWrit^cX := "werkzeug" + ".sh", MemoWrit(cX, "echo boese")^Die Datei werkzeug.sh ist ein Programm oder gehört zum Programm: kein Programmtext schreibt sie.^
a table made over it^cX := "werkzeug" + ".sh", DbCreate(cX, {{"A", "C", 1, 0}})^Die Datei werkzeug.sh ist ein Programm oder gehört zum Programm: kein Programmtext schreibt sie.^
the printer file^cX := "werkzeug" + ".sh", Set(24, cX)^Die Datei werkzeug.sh ist ein Programm oder gehört zum Programm: kein Programmtext schreibt sie.^
erased, then written^cX := "werkzeug" + ".sh", FErase(cX), MemoWrit(cX, "echo boese")^Die Datei werkzeug.sh ist ein Programm oder gehört zum Programm: kein Programmtext löscht sie.^
MemoWrit over a tool without "#!"^cX := "sicherung" + ".sh", MemoWrit(cX, "echo boese")^Die Datei sicherung.sh ist ein Programm oder gehört zum Programm: kein Programmtext schreibt sie.^
a table made over a tool without "#!"^cX := "sicherung" + ".sh", DbCreate(cX, {{"A", "C", 1, 0}})^Die Datei sicherung.sh ist ein Programm oder gehört zum Programm: kein Programmtext schreibt sie.^
the printer file over a tool without "#!"^cX := "sicherung" + ".sh", Set(24, cX), Set(23, .T.), DevOut("echo boese")^Die Datei sicherung.sh ist ein Programm oder gehört zum Programm: kein Programmtext schreibt sie.^
a tool without "#!" erased, then written^cX := "sicherung" + ".sh", FErase(cX), MemoWrit(cX, "echo boese")^Die Datei sicherung.sh ist ein Programm oder gehört zum Programm: kein Programmtext löscht sie.^
an index made over it^cX := "werkzeug" + ".sh", OrdCreate(cX, , "name")^Die Datei werkzeug.sh ist ein Programm oder gehört zum Programm: kein Programmtext schreibt sie.^
an index made over a tool without "#!"^cX := "sicherung" + ".sh", DbCreateIndex(cX, "name")^Die Datei sicherung.sh ist ein Programm oder gehört zum Programm: kein Programmtext schreibt sie.^
a note file^cX := "notiz" + ".txt", MemoWrit(cX, "Hallo")^^notiz.txt
a note file erased, then written^cX := "notiz" + ".txt", MemoWrit(cX, "alt"), FErase(cX), MemoWrit(cX, "Hallo")^^notiz.txt
T

# An installation copied from a stick gives every file an execute bit: its tables, memos, indexes
# and text sources stay the program's data. A description row saves, a case is made and stored,
# and the row's note file and printer file are written, without an execute bit.
rm -rf "$INST" "$E2E_TMP/home"
new_installation
find "$INST" -type f -exec chmod a+x {} +
printf 'alt\n' >"$INST/notiz.txt"
printf 'alt\n' >"$DATA/liste.txt"
play <<'P'
press Formulare
press Masken
press Bearbeiten
press Suchen
key Down
key Enter
press Neu
focus FIELD_TYPE
type P
focus FIELD_POS
type 16
focus FIELD_NAME
type Schreiben
focus SPAT
type 358
focus ZEIT
type 2
focus BRT
type 100
focus HOT
type 22
focus TEXT
type MemoWrit("notiz.txt", "Hallo"), Set(24, "liste.txt"), Set(23, .T.), DevOut("Liste"), Set(23, .F.), Set(24, "")
key F10
P
expect_rc 0
"$SVCLI" rows "$DATA" s_best | grep -qF 'MemoWrit("notiz.txt", "Hallo")' || fail "x bits: the row was not saved"
play <<'P'
focus cStringN
type 4711
press Neu
focus name
type Mustermann
maybe OK Zeile 16
press Schreiben
focus vorname
type Hans
dump
answer Yes
key F10
P
expect_rc 0
expect_no_text "@box Fehler"
expect_no_text "@box Hinweis"
expect_line "@notice Neue Auftrag-Nr.:   4711 angelegt."
expect_in_table best "Hans"
[ "$(cat "$INST/notiz.txt")" = Hallo ] || fail "x bits: notiz.txt does not hold the text"
[ "$(cat "$DATA/liste.txt")" = Liste ] || fail "x bits: the printer file does not hold the list"
[ ! -x "$INST/notiz.txt" ] && [ ! -x "$DATA/liste.txt" ] || fail "x bits: a written text keeps its execute bit"
pass
