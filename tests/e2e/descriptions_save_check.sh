# The description editor refuses, at its save, a row the dialog or the sheet cannot build, and
# names the row as its list shows it: a screen row by its "Nr." and name, a sheet row (its list has
# no number) by its place in the list and its text or field. It keeps the editor with what was
# typed, and Esc then leaves the description as it was. Refused: a screen row of an unknown kind;
# an entry over a name the screen's table lacks, over a variable only the editor has (cDatei) or
# through "->" (the dialog binds a field of its own table or a variable); a sheet position past the
# sheet, its numbers written as the user types them; a relative line that moves a row below the
# sheet's last line, and a relative column that moves it past the paper's edge; a program text
# that does not compile or calls a function the runtime lacks, in a screen's leave step ("k",
# "K"), statement, button and menu item and in a sheet's field; a sheet field reading a name that
# is no field, no variable and nothing the sheet's rows assign. A leave step that can run saves. The case screen, whose entries include the case window's own variables, still
# saves.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation

# WHAT|the editor's description (s_art, s_best or bl_b)|steps in the editor (";" between lines)|the refusal
while IFS='|' read -r -u 3 what desc steps said; do
  case "$desc" in
    s_art) open=$'press Masken\npress Bearbeiten' ;;
    s_best) open=$'press Masken\npress Bearbeiten\npress Suchen\nkey Down\nkey Enter' ;;
    s_kass) open=$'press Masken\npress Bearbeiten\npress Suchen\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter' ;;
    s_kont) open=$'press Masken\npress Bearbeiten\npress Suchen'"$(printf '\nkey Down%.0s' 1 2 3 4 5 6)"$'\nkey Enter' ;;
    bl_b) open="press Bearbeiten" ;;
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
unknown kind|s_art|focus FIELD_TYPE;key Home;type Q|Nr. 10 (art_lei): Typ Q ist unbekannt.
no field|s_art|focus FIELD_NAME;key Ctrl+Y;type nixda|Nr. 10 (nixda): Das Feld NIXDA gibt es nicht.
no field of the order control's table|s_kont|focus FIELD_NAME;key Ctrl+Y;type nixda|Nr. 10 (nixda): Das Feld NIXDA gibt es nicht.
no variable of the cash book|s_kass|focus FIELD_NAME;key Ctrl+Y;type cTwmX|Nr. 10 (cTwmX): Das Feld CTWMX gibt es nicht.
a row no window builds|s_art|press Neu;focus FIELD_POS;type 450;focus FIELD_TYPE;type P;focus TEXT;type Kaputt|Nr. 450: Zeile 450 wird nie gebaut (s_art baut die Zeilen 1 bis 299, 300 bis 399).
the editor's variable|s_art|focus FIELD_NAME;key Ctrl+Y;type cDatei|Nr. 10 (cDatei): Das Feld CDATEI gibt es nicht.
a name through an alias|s_art|focus FIELD_NAME;key Ctrl+Y;type artikel->nixda|Nr. 10 (artikel->nixda): Der Name ARTIKEL->NIXDA geht hier nicht: Eingabefelder zeigen Felder der eigenen Tabelle oder Variablen (ohne "->").
its own table through an alias|s_art|focus FIELD_NAME;key Ctrl+Y;type art->bez2|Nr. 10 (art->bez2): Der Name ART->BEZ2 geht hier nicht: Eingabefelder zeigen Felder der eigenen Tabelle oder Variablen (ohne "->").
the tenth row of the list|s_best|mark browse 10;focus FIELD_TYPE;key Home;type Q|Nr. 31 (anrede): Typ Q ist unbekannt.
a line past the sheet, typed in German form|bl_b|focus zeile;key Ctrl+Y;type 79,5|Eintrag 1 der Liste ("cFirma"): Zeile 79,5 liegt außerhalb des Blatts (297 mm hoch).
a column past the sheet, typed in German form|bl_b|focus spalte;key Ctrl+Y;type 1.234,5|Eintrag 1 der Liste ("cFirma"): Spalte 1.234,5 liegt außerhalb des Blatts (210 mm breit).
a relative line below the sheet|bl_b|mark browse 4;focus zeile;key Ctrl+Y;type -100|Eintrag 4 der Liste ("Druckdatum:"): Zeile -100 rückt den Eintrag auf Zeile 103, unter die letzte Zeile des Blatts (65).
a relative column past the sheet|bl_b|mark browse 4;focus spalte;key Ctrl+Y;type -50|Eintrag 4 der Liste ("Druckdatum:"): Spalte -50 rückt den Eintrag auf Spalte 122, über den Rand des Blatts (210 mm breit).
a leave step that does not compile|s_best|press Neu;focus FIELD_TYPE;type k;focus FIELD_POS;type 61;focus FIELD_NAME;type name;focus TEXT;type Satzsp(oCB|Nr. 61 (name): Programmtext Satzsp(oCB übersetzt nicht (Fehler an Stelle 11).
a leave step calling no function|s_best|press Neu;focus FIELD_TYPE;type k;focus FIELD_POS;type 61;focus FIELD_NAME;type name;focus TEXT;type Gibtsnicht(oCB)|Nr. 61 (name): Programmtext Gibtsnicht(oCB) ruft die Funktion Gibtsnicht auf, die es nicht gibt.
a column's leave step calling no function|s_best|press Neu;focus FIELD_TYPE;type K;focus FIELD_POS;type 61;focus FIELD_NAME;type name;focus TEXT;type Gibtsnicht(oCB)|Nr. 61 (name): Programmtext Gibtsnicht(oCB) ruft die Funktion Gibtsnicht auf, die es nicht gibt.
a statement calling no function|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type v;focus TEXT;type Gibtsnicht()|Nr. 50: Programmtext Gibtsnicht() ruft die Funktion Gibtsnicht auf, die es nicht gibt.
a button calling no function|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type P;focus TEXT;type Gibtsnicht(oCB)|Nr. 50: Programmtext Gibtsnicht(oCB) ruft die Funktion Gibtsnicht auf, die es nicht gibt.
a menu item calling no function|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type u;focus TEXT;type {"Eintrag", Gibtsnicht()}|Nr. 50: Programmtext {"Eintrag", Gibtsnicht()} ruft die Funktion Gibtsnicht auf, die es nicht gibt.
a sheet field calling no function|bl_b|mark browse 5;focus feld;key Ctrl+Y;type Gibtsnicht()|Eintrag 5 der Liste ("Gibtsnicht()"): Programmtext Gibtsnicht() ruft die Funktion Gibtsnicht auf, die es nicht gibt.
a sheet field reading a name that is nothing|bl_b|mark browse 5;focus feld;key Ctrl+Y;type nixdavar|Eintrag 5 der Liste ("nixdavar"): Programmtext nixdavar liest den Namen nixdavar, den es weder als Feld noch als Variable gibt.
a sheet field reading a name that is nothing beside what is sound|bl_b|mark browse 5;focus feld;key Ctrl+Y;type DToC(Date()) + nixdavar|Eintrag 5 der Liste ("DToC(Date()) + nixdavar"): Programmtext DToC(Date()) + nixdavar liest den Namen nixdavar, den es weder als Feld noch als Variable gibt.
a column past the sheet|bl_b|focus spalte;type 400|Eintrag 1 der Liste ("cFirma"): Spalte 400 liegt außerhalb des Blatts (210 mm breit).
T
# The typing stays in the editor after the refusal.
expect_line "spalte=  400,00"

# The case screen still saves.
best_before="$("$SVCLI" rows "$DATA" s_best | md5sum)"
play <<'P'
press Formulare
press Masken
press Bearbeiten
press Suchen
key Down
key Enter
focus TEXT
type W
key F10
dump
P
expect_rc 0
expect_no_text "@label Nr. "
[ "$("$SVCLI" rows "$DATA" s_best | md5sum)" != "$best_before" ] || fail "s_best was not saved"

# A leave step whose text can run is saved.
play <<'P'
press Formulare
press Masken
press Bearbeiten
press Suchen
key Down
key Enter
press Neu
focus FIELD_TYPE
type k
focus FIELD_POS
type 61
focus FIELD_NAME
type name
focus TEXT
type {|| Upper(cFirma) == ""}
key F10
dump
P
expect_rc 0
expect_no_text "@label Nr. "
"$SVCLI" rows "$DATA" s_best | grep -qF '{|| Upper(cFirma) == ""}' || fail "the sound leave step was not saved"

pass
