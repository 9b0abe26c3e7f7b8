# The description editor's save check looks inside macros. A macro over a text the row writes out
# (a text, or texts joined by "+") is judged as the code it holds: refused, naming the row, when
# that code does not compile, calls a function the runtime lacks, reads a name that is nothing or
# a field its table lacks; so is a function a macro names, an entry's "&" name (which computes the
# name when the window is built) and a sheet parameter's "&" text (evaluated when the print loads
# it). A macro over a variable or a computed text is known only when it runs: it saves, and a
# fault it meets is told when its button runs, naming the row, with the typing kept. Sound macros
# save.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation

# WHAT|the editor's description (s_art, s_best or bl_b)|steps in the editor (";" between lines)|the refusal
while IFS='|' read -r -u 3 what desc steps said; do
  case "$desc" in
    s_art) open=$'press Masken\npress Bearbeiten' ;;
    s_best) open=$'press Masken\npress Bearbeiten\npress Suchen\nkey Down\nkey Enter' ;;
    bl_b) open="press Bearbeiten" ;;
    bl_bp) open=$'press Bearbeiten\npress Suchen\nkey Down\nkey Enter' ;;
  esac
  before="$("$SVCLI" rows "$DATA" "$desc" | md5sum)"
  play <<P
press Formulare
$open
$(tr ';' '\n' <<<"$steps")
key F10
dump
key Esc
dump
key Esc
key Esc
P
  [ "$RC" -eq 0 ] || fail "$what: exit code $RC"
  expect_line "@dialog A C H T U N G !"
  expect_line "@label $said"
  expect_line "@dialog Eingabe/Änderung von: $desc"
  [ "$("$SVCLI" rows "$DATA" "$desc" | md5sum)" = "$before" ] || fail "$what: $desc changed"
done 3<<'T'
a button's macro calling no function|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type P;focus TEXT;type &("Nixfunk()")|Nr. 50: Programmtext &("Nixfunk()"): Das Makro "Nixfunk()" ruft die Funktion Nixfunk auf, die es nicht gibt.
a macro over texts joined|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type P;focus TEXT;type Empty(&("Nix" + "funk()"))|Nr. 50: Programmtext Empty(&("Nix" + "funk()")): Das Makro "Nixfunk()" ruft die Funktion Nixfunk auf, die es nicht gibt.
a macro that does not compile|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type P;focus TEXT;type &("Upper(")|Nr. 50: Programmtext &("Upper("): Das Makro "Upper(" übersetzt nicht (Fehler an Stelle 7).
a macro in a macro|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type P;focus TEXT;type &("&('Nixfunk()')")|Nr. 50: Programmtext &("&('Nixfunk()')"): Das Makro "&('Nixfunk()')": Das Makro "Nixfunk()" ruft die Funktion Nixfunk auf, die es nicht gibt.
a function a macro names|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type P;focus TEXT;type &("Nixfunk")(1)|Nr. 50: Programmtext &("Nixfunk")(1) ruft die Funktion Nixfunk auf, die es nicht gibt.
a macro reading a name that is nothing|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type P;focus TEXT;type &("Empty(nixdavar)")|Nr. 50: Programmtext &("Empty(nixdavar)"): Das Makro "Empty(nixdavar)" liest den Namen nixdavar, den es weder als Feld noch als Variable gibt.
a macro over a variable that is nothing|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type P;focus TEXT;type &cNixda|Nr. 50: Programmtext &cNixda liest den Namen cNixda, den es weder als Feld noch als Variable gibt.
a field a macro names that its table lacks|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type P;focus TEXT;type Empty(art->&("feld"))|Nr. 50: Programmtext Empty(art->&("feld")) liest das Feld feld der Tabelle art, das es dort nicht gibt.
a leave step's macro|s_best|press Neu;focus FIELD_TYPE;type k;focus FIELD_POS;type 61;focus FIELD_NAME;type name;focus TEXT;type &("Nixfunk(oCB)")|Nr. 61 (name): Programmtext &("Nixfunk(oCB)"): Das Makro "Nixfunk(oCB)" ruft die Funktion Nixfunk auf, die es nicht gibt.
an entry's "&" name calling no function|s_art|focus FIELD_NAME;key Ctrl+Y;type &Nixfunk()|Nr. 10 (&Nixfunk()): Programmtext Nixfunk() ruft die Funktion Nixfunk auf, die es nicht gibt.
an entry's "&" name over a variable that is nothing|s_art|focus FIELD_NAME;key Ctrl+Y;type &cNixda|Nr. 10 (&cNixda): Programmtext cNixda liest den Namen cNixda, den es weder als Feld noch als Variable gibt.
a sheet field's macro|bl_b|mark browse 5;focus feld;key Ctrl+Y;type AllTrim(&("Nixfunk()"))|Eintrag 5 der Liste ("AllTrim(&("Nixfunk()"))"): Programmtext AllTrim(&("Nixfunk()")): Das Makro "Nixfunk()" ruft die Funktion Nixfunk auf, die es nicht gibt.
a sheet parameter's "&" text calling no function|bl_bp|mark browse 1;focus text;key Ctrl+Y;type &Nixfunk()|Eintrag 1 der Liste ("&Nixfunk()"): Programmtext Nixfunk() ruft die Funktion Nixfunk auf, die es nicht gibt.
T

# Sound macros save: over a written-out text that can run, one naming the variable an assignment
# makes, over a variable that holds a field's name (as the price and amount names are used), and
# over a computed text.
# WHAT|the editor's description|steps in the editor|a text the saved table then holds
while IFS='|' read -r -u 3 what desc steps saved; do
  case "$desc" in
    s_art) open=$'press Masken\npress Bearbeiten' ;;
    bl_b) open="press Bearbeiten" ;;
  esac
  play <<P
press Formulare
$open
$(tr ';' '\n' <<<"$steps")
key F10
dump
P
  [ "$RC" -eq 0 ] || fail "$what: exit code $RC"
  expect_no_text "@dialog A C H T U N G !"
  expect_no_text "@dialog Eingabe/Änderung von"
  "$SVCLI" rows "$DATA" "$desc" | grep -qF -- "$saved" || fail "$what: not saved"
done 3<<'T'
a macro over a sound written-out text|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type P;focus TEXT;type Empty(&("art->bez2")) .and. Empty(&("Upper(" + "art->bez)"))|Empty(&("art->bez2")) .and. Empty(&("Upper(" + "art->bez)"))
a field named by a price variable|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type P;focus TEXT;type Empty((6)->&v_p_s)|Empty((6)->&v_p_s)
a macro naming a variable it makes|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type P;focus TEXT;type &("cNeu") := Upper(art->bez)|&("cNeu") := Upper(art->bez)
a macro over a computed text|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type P;focus TEXT;type cX := "Up" + "per(art->bez)", &(cX)|cX := "Up" + "per(art->bez)", &(cX)
a sheet field's sound macro|bl_b|mark browse 5;focus feld;key Ctrl+Y;type AllTrim(&("best->name"))|AllTrim(&("best->name"))
T

# A computed macro that meets a fault when its button runs is told naming the row; the case
# window keeps what was typed.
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
type Teilen
focus SPAT
type 358
focus ZEIT
type 2
focus BRT
type 100
focus HOT
type 22
focus TEXT
type cX := "Nix" + "funk()", &(cX)
key F10
P
expect_rc 0
"$SVCLI" rows "$DATA" s_best | grep -qF -- 'cX := "Nix" + "funk()", &(cX)' || fail "the computed macro was not saved"
play <<'P'
focus cStringN
type 4711
press Neu
focus name
type Mustermann
maybe OK Zeile 16
press Teilen
focus vorname
type Hans
dump
P
expect_rc 0
expect_no_text "@box Fehler"
expect_line '@box Hinweis | Beschreibung s_best, Zeile 16 (P): Die Funktion Nixfunk gibt es nicht. Programmtext: cX := "Nix" + "funk()", &(cX). -> OK'
expect_line "name=Mustermann"
expect_line "vorname=Hans"
pass
