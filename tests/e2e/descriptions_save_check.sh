# The description editor refuses, at its save, a row the dialog or the sheet cannot build, and
# names the row as its list shows it: a screen row by its "Nr." and name, a sheet row (its list has
# no number) by its place in the list and its text or field. It keeps the editor with what was
# typed, and Esc then leaves the description as it was. Refused: a screen row of an unknown kind;
# an entry over a name the screen's table lacks, over a variable only the editor has (cDatei) or
# through "->" (the dialog binds a field of its own table or a variable); a sheet position past the
# sheet, its numbers written as the user types them; a relative line that moves a row below the
# sheet's last line, and a relative column that moves it past the paper's edge; a program text
# (a screen's leave step "k" and "K", statement, button and menu item, a sheet's field) that does
# not compile, calls a function the runtime lacks or a method of a value written out (NIL:foo()),
# reads a name that is no field and no variable, a memory variable (M->) that is none, a field its
# table lacks (through the table's name or its area), or names a table that is not open there. Every shipped description saves unchanged, and
# so do texts that read what is there.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
# Every description the installation ships saves unchanged (a table saved once more by the
# editor may come back in another order, so this comes first): its rows read only what is there.
# (The screens' pick starts on s_art, the sheets' on bl_b: the n-th is n-1 rows down.)
screens="s_art s_best s_files s_form s_kass s_kast s_kont s_prnt s_rech s_serie s_stap s_term s_vers s_vv"
sheets="bl_b bl_bp bl_ksum bl_v bl_vp bl_r bl_rp bl_vr bl_vrp bl_bar bl_barp bl_gr bl_grp"
for half in screens sheets; do
  down=0
  for desc in ${!half}; do
    case $half in
      screens) open=$'press Masken\npress Bearbeiten' ;;
      sheets) open="press Bearbeiten" ;;
    esac
    before="$("$SVCLI" rows "$DATA" "$desc" | md5sum)"
    play <<P
press Formulare
$open
press Suchen
$(for ((i = 0; i < down; i++)); do echo "key Down"; done)
key Enter
dump
key F10
dump
P
    [ "$RC" -eq 0 ] || fail "shipped $desc: exit code $RC"
    expect_no_text "@dialog A C H T U N G !"
    # Shown once (opened), and gone after F10 (saved and closed).
    [ "$(grep -c "^@dialog Eingabe/Änderung von" <<<"$OUT")" = 1 ] || fail "shipped $desc: not saved and closed"
    expect_line "@dialog Eingabe/Änderung von: $desc"
    [ "$("$SVCLI" rows "$DATA" "$desc" | md5sum)" = "$before" ] || fail "shipped $desc changed by its save"
    down=$((down + 1))
  done
done

# WHAT|the editor's description (s_art, s_best or bl_b)|steps in the editor (";" between lines)|the refusal
while IFS='|' read -r -u 3 what desc steps said; do
  case "$desc" in
    s_art) open=$'press Masken\npress Bearbeiten' ;;
    s_best) open=$'press Masken\npress Bearbeiten\npress Suchen\nkey Down\nkey Enter' ;;
    s_kass) open=$'press Masken\npress Bearbeiten\npress Suchen\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter' ;;
    s_kont) open=$'press Masken\npress Bearbeiten\npress Suchen'"$(printf '\nkey Down%.0s' 1 2 3 4 5 6)"$'\nkey Enter' ;;
    bl_b) open="press Bearbeiten" ;;
    bl_r) open=$'press Bearbeiten\npress Suchen'"$(printf '\nkey Down%.0s' 1 2 3 4 5)"$'\nkey Enter' ;;
    bl_bar) open=$'press Bearbeiten\npress Suchen'"$(printf '\nkey Down%.0s' 1 2 3 4 5 6 7 8 9)"$'\nkey Enter' ;;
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
a button sending a message to NIL|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type P;focus TEXT;type NIL:foo()|Nr. 50: Programmtext NIL:foo() ruft die Methode foo eines Werts auf, der kein Objekt ist.
a sheet field reading a member of a number|bl_b|mark browse 5;focus feld;key Ctrl+Y;type 7:laenge|Eintrag 5 der Liste ("7:laenge"): Programmtext 7:laenge ruft die Methode laenge eines Werts auf, der kein Objekt ist.
a menu item calling no function|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type u;focus TEXT;type {"Eintrag", Gibtsnicht()}|Nr. 50: Programmtext {"Eintrag", Gibtsnicht()} ruft die Funktion Gibtsnicht auf, die es nicht gibt.
a sheet field calling no function|bl_b|mark browse 5;focus feld;key Ctrl+Y;type Gibtsnicht()|Eintrag 5 der Liste ("Gibtsnicht()"): Programmtext Gibtsnicht() ruft die Funktion Gibtsnicht auf, die es nicht gibt.
a sheet field reading a name that is nothing|bl_b|mark browse 5;focus feld;key Ctrl+Y;type nixdavar|Eintrag 5 der Liste ("nixdavar"): Programmtext nixdavar liest den Namen nixdavar, den es weder als Feld noch als Variable gibt.
a sheet field reading a name that is nothing beside what is sound|bl_b|mark browse 5;focus feld;key Ctrl+Y;type DToC(Date()) + nixdavar|Eintrag 5 der Liste ("DToC(Date()) + nixdavar"): Programmtext DToC(Date()) + nixdavar liest den Namen nixdavar, den es weder als Feld noch als Variable gibt.
a leave step reading a name that is nothing|s_best|press Neu;focus FIELD_TYPE;type k;focus FIELD_POS;type 61;focus FIELD_NAME;type name;focus TEXT;type Empty(nixdavar)|Nr. 61 (name): Programmtext Empty(nixdavar) liest den Namen nixdavar, den es weder als Feld noch als Variable gibt.
a column's leave step reading a name that is nothing|s_best|press Neu;focus FIELD_TYPE;type K;focus FIELD_POS;type 61;focus FIELD_NAME;type name;focus TEXT;type Len(nixdavar)|Nr. 61 (name): Programmtext Len(nixdavar) liest den Namen nixdavar, den es weder als Feld noch als Variable gibt.
a statement reading a numbered name beside the one it assigns|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type v;focus TEXT;type cAbc := cAbc2 + 1|Nr. 50: Programmtext cAbc := cAbc2 + 1 liest den Namen cAbc2, den es weder als Feld noch als Variable gibt.
a statement reading a name that is nothing|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type v;focus TEXT;type cX := nixdavar|Nr. 50: Programmtext cX := nixdavar liest den Namen nixdavar, den es weder als Feld noch als Variable gibt.
a button reading a name that is nothing|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type P;focus TEXT;type Empty(nixdavar)|Nr. 50: Programmtext Empty(nixdavar) liest den Namen nixdavar, den es weder als Feld noch als Variable gibt.
a menu item reading a name that is nothing|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type u;focus TEXT;type {"Eintrag", nixdavar}|Nr. 50: Programmtext {"Eintrag", nixdavar} liest den Namen nixdavar, den es weder als Feld noch als Variable gibt.
a button reading a memory variable that is nothing|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type P;focus TEXT;type Empty(M->nixdavar)|Nr. 50: Programmtext Empty(M->nixdavar) liest die Variable nixdavar, die es nicht gibt.
a button reading a field its table lacks|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type P;focus TEXT;type Empty(art->feld)|Nr. 50: Programmtext Empty(art->feld) liest das Feld feld der Tabelle art, das es dort nicht gibt.
a button naming a table the window has not opened|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type P;focus TEXT;type Empty(kunden->name)|Nr. 50: Programmtext Empty(kunden->name) nennt die Tabelle kunden, die das Fenster nicht geöffnet hat.
a sheet field reading a memory variable that is nothing|bl_b|mark browse 5;focus feld;key Ctrl+Y;type M->nixdavar|Eintrag 5 der Liste ("M->nixdavar"): Programmtext M->nixdavar liest die Variable nixdavar, die es nicht gibt.
a sheet field reading a field the case table lacks|bl_b|mark browse 5;focus feld;key Ctrl+Y;type best->feld|Eintrag 5 der Liste ("best->feld"): Programmtext best->feld liest das Feld feld der Tabelle best, das es dort nicht gibt.
a sheet field reading a field of area 1 it lacks|bl_b|mark browse 5;focus feld;key Ctrl+Y;type AllTrim(1->feld)|Eintrag 5 der Liste ("AllTrim(1->feld)"): Programmtext AllTrim(1->feld) liest das Feld feld der Tabelle 1, das es dort nicht gibt.
a sheet field reading a field of the policies' copy it lacks|bl_b|mark browse 5;focus feld;key Ctrl+Y;type 12->feld|Eintrag 5 der Liste ("12->feld"): Programmtext 12->feld liest das Feld feld der Tabelle 12, das es dort nicht gibt.
a sheet field naming a table the print has not opened|bl_b|mark browse 5;focus feld;key Ctrl+Y;type kunden->name|Eintrag 5 der Liste ("kunden->name"): Programmtext kunden->name nennt die Tabelle kunden, die der Druck nicht geöffnet hat.
a sheet field naming an area nothing stands in|bl_b|mark browse 5;focus feld;key Ctrl+Y;type 77->name|Eintrag 5 der Liste ("77->name"): Programmtext 77->name nennt den Bereich 77, in dem der Druck keine Tabelle geöffnet hat.
a sheet field reading the current area's field no table has|bl_b|mark browse 5;focus feld;key Ctrl+Y;type AllTrim(_FIELD->gibtsnicht)|Eintrag 5 der Liste ("AllTrim(_FIELD->gibtsnicht)"): Programmtext AllTrim(_FIELD->gibtsnicht) liest das Feld gibtsnicht des aktuellen Bereichs, das keine Tabelle hat, die der Druck geöffnet hat.
a field row reading a field its area lacks|bl_r|mark browse 4;focus feld;key Ctrl+Y;type AllTrim(FIELD->bezeich)|Eintrag 4 der Liste ("AllTrim(FIELD->bezeich)"): Programmtext AllTrim(FIELD->bezeich) liest das Feld bezeich des Bereichs 1, in dem die Zeile liest, das es dort nicht gibt.
a report column reading a field its area lacks|bl_bar|mark browse 14;focus feld;key Ctrl+Y;type FIELD->ansp_str|Eintrag 14 der Liste ("FIELD->ansp_str"): Programmtext FIELD->ansp_str liest das Feld ansp_str des Bereichs 13, in dem die Zeile liest, das es dort nicht gibt.
a button reading the current area's field no table has|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type P;focus TEXT;type Empty(FIELD->gibtsnicht)|Nr. 50: Programmtext Empty(FIELD->gibtsnicht) liest das Feld gibtsnicht des aktuellen Bereichs, das keine Tabelle hat, die das Fenster geöffnet hat.
a leave step reading the current area's field no table has|s_best|press Neu;focus FIELD_TYPE;type k;focus FIELD_POS;type 61;focus FIELD_NAME;type name;focus TEXT;type Empty(field->gibtsnicht)|Nr. 61 (name): Programmtext Empty(field->gibtsnicht) liest das Feld gibtsnicht des aktuellen Bereichs, das keine Tabelle hat, die das Fenster geöffnet hat.
a cash book button reading a field its work table lacks|s_kass|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type P;focus TEXT;type Empty(kasstemp->gibtsnicht)|Nr. 50: Programmtext Empty(kasstemp->gibtsnicht) liest das Feld gibtsnicht der Tabelle kasstemp, das es dort nicht gibt.
a cash book button reading a field its work table's area lacks|s_kass|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type P;focus TEXT;type Empty(19->gibtsnicht)|Nr. 50: Programmtext Empty(19->gibtsnicht) liest das Feld gibtsnicht der Tabelle 19, das es dort nicht gibt.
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

# Program texts that read what is there save: fields through their table or area, the windows'
# and the print's variables, a name the print numbers, a variable another row of the sheet assigns.
# WHAT|the editor's description|steps in the editor|a text the saved table then holds
while IFS='|' read -r -u 3 what desc steps saved; do
  case "$desc" in
    s_art) open=$'press Masken\npress Bearbeiten' ;;
    s_best) open=$'press Masken\npress Bearbeiten\npress Suchen\nkey Down\nkey Enter' ;;
    s_kass) open=$'press Masken\npress Bearbeiten\npress Suchen\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter' ;;
    bl_b) open="press Bearbeiten" ;;
    bl_r) open=$'press Bearbeiten\npress Suchen'"$(printf '\nkey Down%.0s' 1 2 3 4 5)"$'\nkey Enter' ;;
    bl_bar) open=$'press Bearbeiten\npress Suchen'"$(printf '\nkey Down%.0s' 1 2 3 4 5 6 7 8 9)"$'\nkey Enter' ;;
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
a leave step over the case window's entry and table|s_best|press Neu;focus FIELD_TYPE;type k;focus FIELD_POS;type 61;focus FIELD_NAME;type name;focus TEXT;type Empty(cFirma) .or. Empty(1->name)|Empty(cFirma) .or. Empty(1->name)
a button reading a field of another table of the data|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type P;focus TEXT;type Empty(kbbuch->tx)|Empty(kbbuch->tx)
a button reading its table's field and a variable|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type P;focus TEXT;type Empty(art->bez2) .and. Empty(M->cAuf)|Empty(art->bez2) .and. Empty(M->cAuf)
a sheet field over the case table and the print's variables|bl_b|mark browse 5;focus feld;key Ctrl+Y;type AllTrim(best->name) + M->cAuf + cZwi|AllTrim(best->name) + M->cAuf + cZwi
a sheet field over the order's copies|bl_b|mark browse 5;focus feld;key Ctrl+Y;type AllTrim(12->verskz) + DToC(13->ttmm)|AllTrim(12->verskz) + DToC(13->ttmm)
a sheet field reading numbered print variables|bl_b|mark browse 5;focus feld;key Ctrl+Y;type i11 + ci30|i11 + ci30
a button reading the current area's field|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type P;focus TEXT;type Empty(FIELD->bez2) .and. Empty(_FIELD->art_lei)|Empty(FIELD->bez2) .and. Empty(_FIELD->art_lei)
a report column reading its area's field and the batch's|bl_bar|mark browse 14;focus feld;key Ctrl+Y;type FIELD->bezeich + Str(FIELD->kass_betr)|FIELD->bezeich + Str(FIELD->kass_betr)
a sheet field reading the current area's field|bl_b|mark browse 5;focus feld;key Ctrl+Y;type AllTrim(FIELD->name)|AllTrim(FIELD->name)
a cash book button reading its work table by name and area|s_kass|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type P;focus TEXT;type Empty(kasstemp->txnr) .and. Empty(19->beleg)|Empty(kasstemp->txnr) .and. Empty(19->beleg)
a sheet field reading the cash book's sums|bl_b|mark browse 5;focus feld;key Ctrl+Y;type AllTrim(kbsort->tx)|AllTrim(kbsort->tx)
a sheet field reading an area the program opens|bl_b|mark browse 5;focus feld;key Ctrl+Y;type AllTrim(18->tx)|AllTrim(18->tx)
a statement assigning names from its table's field and from each other|s_art|press Neu;focus FIELD_POS;type 50;focus FIELD_TYPE;type v;focus TEXT;type cAbc := bez2, cAbc2 := cAbc + "1"|cAbc := bez2, cAbc2 := cAbc + "1"
a sheet field reading what another row assigns|bl_b|mark browse 5;focus feld;key Ctrl+Y;type (cEigenerName := "x");mark browse 6;focus feld;key Ctrl+Y;type cEigenerName|cEigenerName := "x"
T

pass
