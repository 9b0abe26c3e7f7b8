# What a user types into an amount or a date, key by key, is stored as it means or refused with a
# word: a minus before an amount under 1 stays; an amount wider than its field, or one that would
# make the case's sums wider than theirs, is refused with a box naming the limit and the entry
# keeps its old value; "1.000" in a whole number is 1000 and "1.5" is refused, as is what is no
# German number ("1,200.50", a date); a negative too wide is refused naming the lowest value; a
# value left by a click after a window opened from its own was closed is stored; an impossible
# date is refused with a box at every way out of its entry (Tab, a click, the second click, F10,
# Esc answered "Ja", the close button, a button, the page keys, a click into a browse's rows) and
# stays for correction; corrected, it is stored. A birth after the death is named and clears the
# age.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/insurance_fixture.bash"
source "$(dirname "$0")/invoice.lib"
new_installation
insurance_fixture
insurance_policies
# Order 123's cash advance (for the batch) and the article of a credit line.
OUT="$("$SVCLI" eval --home "$INST" "auftr->(DbAppend(), FieldPut(FieldPos('auftrnr'),123), FieldPut(FieldPos('kennz'),'2'), FieldPut(FieldPos('zeile'),' 1'), FieldPut(FieldPos('rn'),' '), FieldPut(FieldPos('zugr_z_st'),'BAR'), FieldPut(FieldPos('bezeich'),'Porto'), FieldPut(FieldPos('betrageu'),10), FieldPut(FieldPos('neu'),'ka'), DbCommit(), DbUnlock())" \
  "art->($(art 500 'Gutschrift' 1 0.07), DbCommit(), DbUnlock())" 2>&1)" || fail "seeding"
seed 4712 Krämer
seed 4713 Lindner
seed 4714 Brandt
seed 4715 Vogt
seed 4716 Kuhn
seed 4717 Roth
fails=()
# A further cash advance of order 123 for the batch to book.
advances=1
advance() {
  advances=$((advances + 1))
  "$SVCLI" eval --home "$INST" "auftr->(DbAppend(), FieldPut(FieldPos('auftrnr'),123), FieldPut(FieldPos('kennz'),'2'), FieldPut(FieldPos('zeile'),'$(printf %2d $advances)'), FieldPut(FieldPos('rn'),' '), FieldPut(FieldPos('zugr_z_st'),'BAR'), FieldPut(FieldPos('bezeich'),'Porto'), FieldPut(FieldPos('betrageu'),10), FieldPut(FieldPos('neu'),'ka'), DbCommit(), DbUnlock())" >/dev/null 2>&1 || fail "seeding an advance"
}
field() { # TABLE RECNO EXPRESSION: the value in the record as rtcli reads it
  "$RTCLI" eval --data "$DATA" "DbUseArea(.T., , \"$1\", , .F.)" "DbGoto($2)" "$3" 2>&1 | tail -1 | tr -d ' '
}

# ---- signed amounts under 1, too wide ones, and whole numbers with a thousands sign:
# WINDOW|TYPED|STORED|BOX (BOX: the text of the "Zahl" box refusing the number)
reach_policen() { printf '%s\n' "focus cStringS" "type 123" "press suche Nr." "key Alt+G" "press Policen" "focus &b_b_g" "key Ctrl+Y" "type $1"; }
leave_policen() { printf '%s\n' "key Tab" "key F10" "answer Yes" "key F10"; }
stored_policen() { field vv 1 "Str(bez_betreu, 10, 2)"; }
# The amount not left: F10 ends its typing.
reach_policen_f10() { reach_policen "$1"; }
leave_policen_f10() { printf '%s\n' "key F10" "answer Yes" "key F10"; }
stored_policen_f10() { stored_policen; }
# Article 500: its sale price, and its stock (a whole number).
reach_artikel() { printf '%s\n' "key Alt+R" "press Artikel/Leistungen" "focus cArtLei" "type 500" "key Enter" "key Enter" "focus ${2:-&v_p_s}" "key Ctrl+Y" "type $1"; }
leave_artikel() { printf '%s\n' "key Tab" "key F10" "answer Yes" "key F10"; }
stored_artikel() { field art 1 "Str(vk_preiseu, 10, 2)"; }
# Reached after the search (a window opened from the articles window) and left by a click.
reach_artikel_klick() { reach_artikel "$1"; }
leave_artikel_klick() { printf '%s\n' "focus bestand" "key F10" "answer Yes" "key F10"; }
stored_artikel_klick() { stored_artikel; }
# After the box, Home and a number typed again replace the value, as on entry.
reach_artikel_home() { reach_artikel "$1"; }
leave_artikel_home() { printf '%s\n' "key Home" "type 77" "key Tab" "key F10" "answer Yes" "key F10"; }
stored_artikel_home() { stored_artikel; }
reach_bestand() { reach_artikel "$1" bestand; }
leave_bestand() { leave_artikel; }
stored_bestand() { field art 1 "Str(bestand, 8)"; }
reach_rechnung() { reach_invoice 4712 "$1"; }
reach_rechnung2() { reach_invoice 4713 "$1"; }
leave_rechnung2() { leave_rechnung; }
stored_rechnung2() { stored_rechnung; }
reach_invoice() {
  printf '%s\n' "focus cStringS" "type $1" "press suche Nr." "key Alt+R" "answer No" "press Rechnung erstellen" "type 500" "key Tab" "key Enter" "key Enter" "key Enter" "type $2"
}
leave_rechnung() { printf '%s\n' "key Enter" "key F10" "answer Yes" "key F10"; }
# Left by a click into the window's other entry: refused with a box (answered here); saved, the
# line keeps its price.
reach_rechnung_klick() { reach_invoice 4714 "$1"; }
leave_rechnung_klick() { printf '%s\n' "answer OK" "focus cNt" "key F10" "answer Yes" "key F10"; }
stored_rechnung_klick() { stored_rechnung; }
# Enter in the last cell, which goes on to a new line, refuses it the same way.
reach_rechnung_enter() { reach_invoice 4715 "$1"; }
leave_rechnung_enter() { printf '%s\n' "answer OK" "key Enter" "key F10" "answer Yes" "key F10"; }
stored_rechnung_enter() { stored_rechnung; }
# The page keys in the cell.
reach_rechnung_pgdn() { reach_invoice 4716 "$1"; }
leave_rechnung_pgdn() { printf '%s\n' "answer OK" "key PgDn" "key F10" "answer Yes" "key F10"; }
stored_rechnung_pgdn() { stored_rechnung; }
reach_rechnung_pgup() { reach_invoice 4717 "$1"; }
leave_rechnung_pgup() { printf '%s\n' "answer OK" "key PgUp" "key F10" "answer Yes" "key F10"; }
stored_rechnung_pgup() { stored_rechnung; }
stored_rechnung() {
  "$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "auftr", , .F.)' 'DbGoBottom()' 'Str(betrageu, 10, 2)' 2>&1 | tail -1 | tr -d ' '
}
reach_kasse() {
  printf '%s\n' "press ${2:-Kasse}" "key Enter" "type 01.$(date +%m.%Y)" "key Enter" "key Enter" "key Enter" "key Enter" \
    "type Gross" "key Enter" "key Esc" "type $1"
}
leave_kasse() { printf '%s\n' "key Enter" "key F10" "answer Yes" "key F10"; }
stored_kasse() {
  "$RTCLI" eval --data "$DATA" "DbUseArea(.T., , \"${1:-kbbuch}\", , .F.)" 'DbGoBottom()' 'Str(einneu, 10, 2)' 2>&1 | tail -1 | tr -d ' '
}
# The second cash book, booking into ogbuch.
reach_kasse2() { reach_kasse "$1" "Kasse 2"; }
leave_kasse2() { leave_kasse; }
stored_kasse2() { stored_kasse ogbuch; }
# A number refused as too wide: the key that ended it keeps the cell, the number typed again is
# stored in it.
reach_kasse_neu() { reach_kasse "$1"; }
leave_kasse_neu() { printf '%s\n' "key Enter" "type 5" "key Enter" "key F10" "answer Yes" "key F10"; }
stored_kasse_neu() { stored_kasse; }
reach_kasse2_neu() { reach_kasse "$1" "Kasse 2"; }
leave_kasse2_neu() { leave_kasse_neu; }
stored_kasse2_neu() { stored_kasse ogbuch; }
while IFS='|' read -r window typed stored box; do
  play <<P
$([ -n "$box" ] && echo "answer OK")
$("reach_$window" "$typed")
dump
$("leave_$window")
P
  got="$("stored_$window")"
  if [ "$RC" -ne 0 ]; then
    fails+=("$window, '$typed': exit code $RC: $(tail -3 <<<"$OUT")")
  elif [ "$got" != "$stored" ]; then
    fails+=("$window, '$typed': stored $got, not $stored")
  elif [ -n "$box" ] && ! grep -qxF "@box Zahl | $box -> OK" <<<"$OUT"; then
    fails+=("$window, '$typed': no box '$box'")
  fi
done <<'T'
policen|-0,50|-0.50|
policen|-,75|-0.75|
policen|12.345.678,9|-0.75|Die Zahl passt nicht in das Feld: höchstens 9.999.999,99.
policen|5.000.000|5000000.00|
policen|9.999.999,99|5000000.00|Der Zahlbetrag passt nicht in die Summen des Auftrags: höchstens 5.117.918,80.
policen_f10|5.117.918,81|5000000.00|Der Zahlbetrag passt nicht in die Summen des Auftrags: höchstens 5.117.918,80.
policen_f10|5.117.918,80|5117918.80|
rechnung|-0,50|-0.50|
rechnung2|-,75|-0.75|
rechnung_klick|1,200.50|0.07|
rechnung_enter|1,200.50|0.07|
rechnung_pgdn|1,200.50|0.07|
rechnung_pgup|1,200.50|0.07|
kasse|-,5|-0.50|
kasse|1.234.567,89|-0.50|Die Zahl passt nicht in das Feld: höchstens 999.999,99.
kasse|1,200.50|-0.50|Die Eingabe 1,200.50 ist keine Zahl: das Komma trennt die Nachkommastellen, der Punkt die Tausender. Bitte die Zahl neu eingeben.
kasse|08.12.2026|-0.50|Die Eingabe 08.12.2026 ist keine Zahl: das Komma trennt die Nachkommastellen, der Punkt die Tausender. Bitte die Zahl neu eingeben.
kasse|999.999,99|999999.99|
kasse_neu|1.234.567,89|5.00|Die Zahl passt nicht in das Feld: höchstens 999.999,99.
kasse2_neu|1.234.567,89|5.00|Die Zahl passt nicht in das Feld: höchstens 999.999,99.
kasse2|-,75|-0.75|
kasse2|12,50,5|-0.75|Die Eingabe 12,50,5 ist keine Zahl: das Komma trennt die Nachkommastellen, der Punkt die Tausender. Bitte die Zahl neu eingeben.
kasse2|1.234.567,89|-0.75|Die Zahl passt nicht in das Feld: höchstens 999.999,99.
kasse2|999.999,99|999999.99|
artikel|-,5|-0.50|
artikel|123.456,78|-0.50|Die Zahl passt nicht in das Feld: höchstens 99.999,99.
artikel|-10.000|-0.50|Die Zahl passt nicht in das Feld: mindestens -9.999,99.
artikel_home|123456|77.00|Die Zahl passt nicht in das Feld: höchstens 99.999,99.
artikel_klick|7|7.00|
bestand|1.000|1000|
bestand|1.5|1000|Die Zahl 1.5 ist unvollständig: nach dem Tausenderpunkt folgen drei Ziffern.
T

# A sum the case cannot hold reached by deleting a row, not by typing: F10 names the limit and
# stores nothing; corrected, the rows and the case's sums are stored.
play <<P
focus cStringS
type 123
press suche Nr.
key Alt+G
press Policen
mark browse 2
focus &b_b_g
key Ctrl+Y
type -100.000
key Tab
mark browse 1
focus &b_b_g
key Ctrl+Y
type 5.200.000
key Tab
mark browse 2
press Löschen
answer Yes
key F10
dump
key Enter
mark browse 1
focus &b_b_g
key Ctrl+Y
type 5.000.000
key Tab
key F10
answer Yes
key F10
P
if [ "$RC" -ne 0 ]; then
  fails+=("a deleted row: exit code $RC: $(grep -v 'raise()' <<<"$OUT" | tail -3)")
elif ! grep -qxF "@label  höchstens 5.117.918,80!" <<<"$OUT"; then
  fails+=("a deleted row: no message naming 5.117.918,80")
elif [ "$(field vv 1 "Str(bez_betreu, 10, 2)")|$(field best 1 "Str(vers_sumeu, 11, 2)")" != "5000000.00|5000000.00" ]; then
  fails+=("a deleted row: row 1 and the case's sum are not 5000000.00 after the correction")
fi

# ---- an impossible date: WINDOW|REFUSED|CORRECTED|AFTER: 31.02.2026 typed into the window's date
# entry, then the lines REFUSED, a way out each must refuse with the box (its answers queued); the
# entry still shows the date. Then 28 typed over the day and the lines CORRECTED store 28.02.2026;
# AFTER ends the program.
box31='@box Datum | Das Datum 31.02.2026 gibt es nicht. Bitte berichtigen. -> OK'
reach_bezahlt() { printf '%s\n' "focus cStringS" "type 123" "press suche Nr." "key Alt+G" "press Policen" "focus bez_am" "type 31.02.2026"; }
stored_bezahlt() { [ "$(field vv 1 "DToS(bez_am)")" = 20260228 ]; }
reach_gestorben() { printf '%s\n' "focus cStringS" "type 123" "press suche Nr." "focus gestorben" "type 31022026"; }
stored_gestorben() { [ "$(field best 1 "DToS(gestorben)")" = 20260228 ]; }
reach_stapel() {
  printf '%s\n' "focus cStringS" "type 123" "press suche Nr." "key Alt+R" "press Stapel Barvorlagen" "focus dDatum" \
    "key Home" "key Shift+End" "type 31.02.2026"
}
stored_stapel() { dump kbbuch | grep -qE "\|20260228\|.*Barvorlage Mustermann"; }
# The date cell of the cash book's first row in the month shown (a new row in an empty month), and
# of the second cash book (ogbuch); a February date lies outside the month, and Enter answers that
# warning. Stored: one row more dated 28.02.2026.
reach_kassed() { printf '%s\n' "press ${1:-Kasse}" "key Enter" "type 31.02.2026"; }
reach_kasse2d() { reach_kassed "Kasse 2"; }
dated() { dump "$1" | grep -c '|20260228|' || true; }
stored_kassed() { [ "$(dated kbbuch)" -gt "$dated_before" ]; }
stored_kasse2d() { [ "$(dated ogbuch)" -gt "$dated_before" ]; }
while IFS='|' read -r window refused corrected after; do
  [ -n "$window" ] || continue
  [ "$window" = stapel ] && advance
  dated_before="$(dated kbbuch)"
  [ "$window" = kasse2d ] && dated_before="$(dated ogbuch)"
  play <<P
$("reach_$window")
$(printf '%b' "$refused")
dump
key Home
type 28
$(printf '%b' "$corrected")
$(printf '%b' "$after")
P
  way="$(printf '%b' "$refused" | grep -v '^answer' | tr '\n' ' ')"
  if [ "$RC" -ne 0 ]; then
    fails+=("$window, then $way: exit code $RC: $(grep -v 'raise()' <<<"$OUT" | tail -3)")
  elif ! grep -qxF "$box31" <<<"$OUT"; then
    fails+=("$window, then $way: no box for 31.02.2026")
  elif ! grep -qE "^(bez_am|gestorben|dDatum|@cell Datum)=31\.02\.2026" <<<"$OUT"; then
    fails+=("$window, then $way: the entry no longer shows 31.02.2026")
  elif ! "stored_$window"; then
    fails+=("$window, then $way: 28.02.2026 not stored after the correction")
  fi
done <<'T'
bezahlt|answer OK\nkey Tab|key Tab|key F10\nanswer Yes\nkey F10
bezahlt|answer OK\nfocus name2\nanswer OK\nfocus name2|focus name2|key F10\nanswer Yes\nkey F10
bezahlt|answer OK\nkey F10|key F10|answer Yes\nkey F10
bezahlt|answer Yes\nanswer OK\nkey Esc|answer Yes\nkey Esc|answer Yes\nkey F10
bezahlt|answer OK\nclose|close|answer Yes\nkey F10
bezahlt|answer OK\npress OK|press OK|answer Yes\nkey F10
gestorben|answer OK\nkey Tab|key Tab|answer Yes\nkey F10
gestorben|answer OK\nfocus beruf\nanswer OK\nfocus beruf|focus beruf|answer Yes\nkey F10
gestorben|answer OK\npress > vor|key Tab\npress > vor\npress < zurück|answer Yes\nkey F10
gestorben|answer OK\nkey F10|answer Yes\nkey F10|
gestorben|answer OK\nkey PgDn|key Tab\nkey PgDn\nkey PgUp|answer Yes\nkey F10
gestorben|answer OK\nkey Ctrl+PgDn|key Tab|answer Yes\nkey F10
gestorben|answer OK\nkey Shift+PgDn|key Tab|answer Yes\nkey F10
gestorben|answer OK\nkey PgUp|key Tab|answer Yes\nkey F10
gestorben|answer OK\nkey Ctrl+PgUp|key Tab|answer Yes\nkey F10
gestorben|answer OK\nkey Shift+PgUp|key Tab|answer Yes\nkey F10
bezahlt|answer OK\nmark browse 1|key Tab|key F10\nanswer Yes\nkey F10
stapel|answer OK\nmark browse 1|press Kasse Summe|close\nanswer Yes\nkey F10
stapel|answer OK\nmark browse 2|press Kasse Summe|close\nanswer Yes\nkey F10
kassed|answer OK\nmark browse 1|key Enter\nkey Enter\nkey F10|answer Yes\nkey F10
gestorben|answer OK\nclose|answer Yes\nclose|
stapel|answer OK\npress Kasse Summe|press Kasse Summe|close\nanswer Yes\nkey F10
stapel|answer OK\nclose|press Kasse Summe\nclose|answer Yes\nkey F10
kassed|answer OK\nkey Enter|key Enter\nkey Enter\nkey F10|answer Yes\nkey F10
kassed|answer OK\nkey PgDn|key Enter\nkey Enter\nkey F10|answer Yes\nkey F10
kasse2d|answer OK\nkey PgUp|key Enter\nkey Enter\nkey F10|answer Yes\nkey F10
kassed|answer OK\nclose|close\nkey Enter|answer Yes\nkey F10
kasse2d|answer OK\nkey Enter|key Enter\nkey Enter\nkey F10|answer Yes\nkey F10
kasse2d|answer OK\nkey F10|key F10\nkey Enter|answer Yes\nkey F10
kasse2d|answer OK\nclose|close\nkey Enter|answer Yes\nkey F10
T

# A German short date is read as it means: "1.5.26" books the batch on 01.05.2026.
advance
play <<P
focus cStringS
type 123
press suche Nr.
key Alt+R
press Stapel Barvorlagen
focus dDatum
key Home
key Shift+End
type 1.5.26
press Kasse Summe
close
answer Yes
key F10
P
[ "$RC" -eq 0 ] && dump kbbuch | grep -qE "\|20260501\|.*Barvorlage Mustermann" || fails+=("'1.5.26' not booked on 01.05.2026 (exit $RC)")

# So in the cash book's date cell: "1.M.YY" of the month shown is the first of that month; "12.12."
# without its year is refused with a word and booked once corrected.
short="1.$(date +%-m).$(date +%y)"
play <<P
press Kasse
key Enter
type $short
key Enter
key Enter
key F10
answer Yes
key F10
P
[ "$RC" -eq 0 ] && dump kbbuch | grep -q "|$(date +%Y%m)01|" || fails+=("'$short' not booked on the first of the month in the cash book (exit $RC)")
play <<P
press Kasse 2
key Enter
type 12.12.
answer OK
key Enter
key End
type $(date +%Y)
key Enter
key Enter
key F10
answer Yes
key F10
P
if [ "$RC" -ne 0 ]; then
  fails+=("'12.12.' in the second cash book: exit code $RC: $(grep -v 'raise()' <<<"$OUT" | tail -2)")
elif ! grep -qF "@box Datum | Das Datum 12.12. ist unvollständig: es fehlt das Jahr. Bitte berichtigen. -> OK" <<<"$OUT"; then
  fails+=("'12.12.' in the second cash book: no box naming the missing year")
fi

# A birth after the death: both dates named, the age of the dates before (94) cleared; then an
# age too wide for its field.
play <<P
focus cStringS
type 123
press suche Nr.
focus gestorben
key Home
key Shift+End
type 03.12.25
key Tab
focus geb_datum
type 01.05.1931
key Tab
focus geb_datum
key Home
key Shift+End
type 01.05.26
answer OK
key Tab
focus geb_datum
key Home
key Shift+End
type 01.01.0001
answer OK
key Tab
answer Yes
key F10
P
if [ "$RC" -ne 0 ]; then
  fails+=("birth after death: exit code $RC: $(grep -v 'raise()' <<<"$OUT" | tail -2)")
elif ! grep -qxF "@box Alter | Das Geburtsdatum 01.05.2026 liegt nach dem Sterbedatum 03.12.2025. Das Alter bleibt leer. -> OK" <<<"$OUT"; then
  fails+=("birth after death: no box naming both dates")
elif ! grep -qF "@box Alter | Geburtsdatum 01.01.0001 und Sterbedatum 03.12.2025 ergeben 2024 Jahre" <<<"$OUT"; then
  fails+=("an age of 2024 years: no box")
fi
age="$(field best 1 alter)"
[ "$age" = 0 ] || fails+=("a birth after the death left the age '$age'")

# The same word and the age cleared at every other way out of the birth date (WAY|AFTER).
while IFS='|' read -r way after; do
  play <<P
maybe Yes beenden
focus cStringS
type 123
press suche Nr.
focus geb_datum
key Home
key Shift+End
type 01.05.1931
key Tab
focus geb_datum
key Home
key Shift+End
type 01.05.26
answer OK
$way
$(printf '%b' "$after")
P
  age="$(field best 1 alter)"
  if [ "$RC" -ne 0 ]; then
    fails+=("birth after death, $way: exit code $RC: $(grep -v 'raise()' <<<"$OUT" | tail -2)")
  elif [ "$(grep -cxF "@box Alter | Das Geburtsdatum 01.05.2026 liegt nach dem Sterbedatum 03.12.2025. Das Alter bleibt leer. -> OK" <<<"$OUT")" != 1 ]; then
    fails+=("birth after death, $way: not one box naming both dates")
  elif [ "$age" != 0 ]; then
    fails+=("birth after death, $way: the age '$age' stays")
  fi
done <<'T'
press > vor|key F10
key PgDn|key F10
key F10|
key Esc|
close|
T

((${#fails[@]} == 0)) || { OUT="$(printf '%s\n' "${fails[@]}")"; fail "${#fails[@]} typed values changed or dropped"; }
pass
