# Another workstation holds what a step needs (network operation): held a moment, the step waits
# quietly and goes through; held on, the user is told which table or record is held and chooses
# Nochmal versuchen or Abbrechen. Abbrechen never ends the program: the window and its typing stay
# and nothing of the step is written; once the other side lets go, the same step works.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
network_operation
play <<'P'
focus cStringN
type 4711
press Neu
focus name
type Mustermann
key F10
answer Yes
P
expect_rc 0
expect_no_text "gesperrt"
field() { "$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "best", , .T.)' "AllTrim(FieldGet(FieldPos('$1')))" 2>&1 | tail -1; }
LEFT="Nochmal versuchen? Abbrechen: dieser Schritt wird nicht ausgeführt, das Fenster und das Eingegebene bleiben."
HELD_CASE="@box Datensatz gesperrt | Datensatz 1 der Tabelle best.dbf ist an einem anderen Arbeitsplatz gesperrt. Nochmal versuchen? Abbrechen:"

# row HOLD < SCRIPT: the other side takes hold (the command HOLD) when the script is at `wait
# $SIG/held`, and lets go when it is at `wait $SIG/free` (or when it has ended).
row() {
  bg_play A
  reach A held
  eval "$1"
  go held
  if grep -q "wait $SIG/free" "$E2E_TMP/A.play"; then
    reach A free
    kill "$HELD" 2>/dev/null || true
    go free
    bg_end A
  else
    bg_end A
    kill "$HELD" 2>/dev/null || true
  fi
  wait "$HELD" 2>/dev/null || true
  rm -f "$SIG"/held "$SIG"/free
}

# let_go_in KEY: the other side lets go a moment after A has begun its first KEY.
let_go_in() {
  local line beat
  line="$(grep -n "^key $1\$" "$E2E_TMP/A.play" | head -1 | cut -d: -f1)"
  until beat="$(cat "$E2E_TMP/A.beat" 2>/dev/null)" && set -- $beat && [ "${2:-0}" -ge "$line" ]; do sleep 0.05; done
  sleep 1
  kill "$HELD"
}

# An entry left by Tab while the case's record is held for a moment: stored, nothing asked.
row 'hold_record best.dbf 1; let_go_in Tab & ' <<P
focus cStringN
type 4711
key Enter
focus vorname
wait $SIG/held
type Erika
key Tab
wait $SIG/free
key F10
answer Yes
P
expect_rc 0
expect_no_text "gesperrt"
expect_no_line "@dialog A C H T U N G !"
[ "$(field vorname)" = "Erika" ] || fail "held a moment: the typing was not stored: $(field vorname)"

# Held on: the word, Abbrechen keeps the typing in the entry, Tab once free stores it.
row 'hold_record best.dbf 1' <<P
focus cStringN
type 4711
key Enter
focus vorname
key End
wait $SIG/held
type ine
answer Cancel
key Tab
dump
wait $SIG/free
focus vorname
key Tab
key F10
answer Yes
P
expect_rc 0
expect_line "@box Datensatz gesperrt | Datensatz 1 der Tabelle best.dbf ist an einem anderen Arbeitsplatz gesperrt. Nochmal versuchen? Abbrechen: die Eingabe wird nicht gespeichert und bleibt im Fenster. -> Cancel"
expect_line "vorname=Erikaine"
[ "$(field vorname)" = "Erikaine" ] || fail "held on: the typing kept was not stored once free: $(field vorname)"
[ "$(field name)" = "Mustermann" ] || fail "the free record was not stored at once: $(field name)"

# Ending the program with typing the held record did not take: the program asks before it drops
# it; No goes back with the typing, which the next end stores once the record is free.
row 'hold_record best.dbf 1' <<P
focus cStringN
type 4711
key Enter
focus vorname
key End
wait $SIG/held
type chen
key F10
answer Yes
answer Cancel
answer No
dump
wait $SIG/free
key F10
answer Yes
P
expect_rc 0
expect_line "$HELD_CASE die Eingaben werden nicht gespeichert und bleiben im Fenster. -> Cancel"
expect_line "@box Programm beenden | Die Eingaben sind nicht gespeichert: der Datensatz ist an einem anderen Arbeitsplatz gesperrt. Trotzdem beenden? Die Eingaben gehen dann verloren. Nein: zurück zum Fenster, die Eingaben bleiben. -> No"
expect_line "vorname=Erikainechen"
[ "$(field vorname)" = "Erikainechen" ] || fail "ending the program: the typing kept was not stored once free: $(field vorname)"

# The window's own write at the end while the case is held a moment: stored, nothing asked.
row 'hold_record best.dbf 1; let_go_in F10 & ' <<P
focus cStringN
type 4711
key Enter
focus vorname
key End
wait $SIG/held
type x
key F10
answer Yes
P
expect_rc 0
expect_no_text "gesperrt"
[ "$(field vorname)" = "Erikainechenx" ] || fail "F10 held a moment: the typing was not stored: $(field vorname)"

# The other workstation (a second runtime process) lets go while the question is shown: Nochmal
# versuchen stores the typing once, by an entry's Tab and by the window's write at the end alike.
row 'rtcli_holds best 1' <<P
focus cStringN
type 4711
key Enter
focus vorname
key End
wait $SIG/held
type s
key Tab
wait $SIG/free
answer Retry
dump
key F10
answer Yes
P
expect_rc 0
expect_line "$HELD_CASE die Eingabe wird nicht gespeichert und bleibt im Fenster. -> Retry"
[ "$(grep -c "^@box Datensatz gesperrt" <<<"$OUT")" = 1 ] || fail "Tab, retried: asked more than once"
expect_line "vorname=Erikainechenxs"
[ "$(field vorname)" = "Erikainechenxs" ] || fail "Tab, retried: not stored once: $(field vorname)"

row 'rtcli_holds best 1' <<P
focus cStringN
type 4711
key Enter
focus vorname
key End
wait $SIG/held
type e
key F10
answer Yes
wait $SIG/free
answer Retry
P
expect_rc 0
expect_line "$HELD_CASE die Eingaben werden nicht gespeichert und bleiben im Fenster. -> Retry"
[ "$(grep -c "^@box" <<<"$OUT")" = 2 ] || fail "F10, retried: more than the exit question and the held question"
[ "$(field vorname)" = "Erikainechenxse" ] || fail "F10, retried: not stored once: $(field vorname)"

# "Export" while another workstation reads the export table: Abbrechen exports nothing and the
# case window goes on; once free, the export is written.
row 'hold "${DATA}fexport.dbf" sh' <<P
focus cStringN
type 4711
key Enter
wait $SIG/held
key Alt+O
answer Cancel
dump
wait $SIG/free
key Alt+O
key F10
answer Yes
P
expect_rc 0
expect_line "@box Tabelle in Gebrauch | Die Tabelle fexport.dbf ist an einem anderen Arbeitsplatz geöffnet. $LEFT -> Cancel"
expect_line "name=Mustermann"
expect_in_table fexport "Mustermann"

# Ending the program while another workstation has the settings open: the last case shown cannot
# be noted; Abbrechen says so and the program ends as asked.
row 'hold "${DATA}mwstdat.dbf" sh' <<P
focus cStringN
type 4711
key Enter
wait $SIG/held
key F10
answer Yes
answer Cancel
P
expect_rc 0
expect_line "@box Tabelle in Gebrauch | Die Einstellungen sind an einem anderen Arbeitsplatz geöffnet (Formulare, Parameter). Bitte dort das Fenster schließen lassen. Nochmal versuchen? Abbrechen: die zuletzt gezeigte Auftrag-Nr. wird nicht vermerkt, das Programm endet. -> Cancel"
pass
