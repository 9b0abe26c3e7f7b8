# On a real X display, as a user starts the program: what is refused on leaving an entry in the
# other windows is refused by one box, whatever answers it (Enter, Esc, a click on its button, its
# letter), and whatever the way out was (Tab, Enter, a click into another entry, into a browse's
# rows, on a button): the window stays, the entry keeps the keyboard, nothing stored changes, and
# the correction typed next goes into the same record. The windows: the articles ("1,200.50" in
# the sale price), the batch (its booking date), the policies (a row's payment date), the cash book
# (its period's "von" date), the invoice ("1,200.50" in a line's amount: the corrected line is
# stored once; its keys typed at a typist's pace, and in a burst that is all there before the
# invoice has taken the first Return) and the case window over a table left damaged ("Nur lesen"). Every row
# is played under a window manager, a part of them bare as well.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/realx.lib"
source "$(dirname "$0")/insurance_fixture.bash"
source "$(dirname "$0")/invoice.lib"

new_installation
insurance_fixture  # case 123, record 1
insurance_policies
# Order 123's cash advance for the batch; articles 100 and 500.
OUT="$("$SVCLI" eval --home "$INST" "auftr->(DbAppend(), FieldPut(FieldPos('auftrnr'),123), FieldPut(FieldPos('kennz'),'2'), FieldPut(FieldPos('zeile'),' 1'), FieldPut(FieldPos('rn'),' '), FieldPut(FieldPos('zugr_z_st'),'BAR'), FieldPut(FieldPos('bezeich'),'Porto'), FieldPut(FieldPos('betrageu'),10), FieldPut(FieldPos('neu'),'ka'), DbCommit(), DbUnlock())" \
  "art->($(art 100 'Sarg Eiche' 1 1500), DbCommit(), DbUnlock())" "art->($(art 500 'Gutschrift' 1 15), DbCommit(), DbUnlock())" 2>&1)" ||
  fail "seeding: $OUT"
seed 4712 Lindner
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"
cp -a "$INST" "$INST.fresh"
PLACES_FROM="$INST.fresh"

TITLE=""
learn_window_places() {
  learn_places dump "where vorname" "where name" "where > vor" "where Kasse" "key Alt+R" "where Artikel/Leistungen" "where Stapel Barvorlagen" "where Rechnung erstellen" \
    "press Artikel/Leistungen" dump "where &v_p_s" "where bestand" "where vor" "key F10" \
    "press Stapel Barvorlagen" dump "where dDatum" "where browse 1" "where browse 2" "where Kasse Summe" close dump \
    "key Alt+G" "where Policen" "press Policen" dump "where bez_am" "where name2" "where browse 1" "where browse 2" close dump \
    "key Alt+R" "press Rechnung erstellen" dump "where cNt" "where Hinweise F1" "where Speichern F10" "where browse 1" "where browse 2" "answer No" "key Esc" \
    "press Kasse" dump "where dDatum1" "where dDatum2" "where Monat" "where > vor" "where browse 5" \
    "key Esc" "answer Yes" "key F10" "answer Yes"
  TITLE="${TITLES[0]}"
  [ -n "${AT[K|dDatum1]:-}" ] || fail "no place: $OUT"
}

# The boxes a row does not ask for: one of them shown is noted and answered.
STRAY='^(Datum|Zahl|Nur lesen)$'
stray() {
  local id
  id="$(xdotool search --onlyvisible --name "$STRAY" 2>/dev/null | head -1)" || return 1
  [ -n "$id" ] || return 1
  note "a further box \"$(xdotool getwindowname "$id")\""
  xdotool key Return
}
# close_window ID: F10 in the window, a question it asks answered "j"; notes a window that stays.
close_window() {
  xdotool key F10
  for _ in $(seq 200); do
    [ -z "$(xdotool search --onlyvisible --name . 2>/dev/null | grep -x "$1")" ] && return 0
    stray && return 1
    local q
    q="$(xdotool search --onlyvisible --name 'speichern|beenden|übernehmen|\?' 2>/dev/null | head -1)" || q=""
    if [ -n "$q" ]; then
      xdotool key j
      for _ in $(seq 100); do xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$q" || break; sleep 0.1; done
    fi
    sleep 0.1
  done
  note "the window stays after F10"
  return 1
}
dbf() { # TABLE RECNO EXPRESSION, as stored
  "$RTCLI" eval --data "$DATA" "DbUseArea(.T., , \"$1\", , .F.)" "DbGoto($2)" "$3" 2>&1 | tail -1 | tr -d ' '
}

declare -A TITLE_OF=([art]='^Eingabe/Änderung von Artikeln/Leistungen$' [stapel]='^Stapelverarbeitung$'
  [policen]='^Versicherungsanschreiben zu Auftrag' [kasse]='^K a s s e n b u c h$' [rechnung]='^Rechnung$' [rechnung_burst]='^Rechnung$' [lesen]=.)
# Each window: open_W (from the case window; sets W), bad_W (types the refused value), the box's
# title BOX_W, fix_W (the correction, then the window closed), stored_W (the records afterwards).
open_art() { xdotool key alt+r; click_at "$WIN" "Sorvanta|Artikel/Leistungen"; W="$(await_window "${TITLE_OF[art]}" | head -1)" || W=""; }
bad_art() { click_at "$W" "Eingabe/Änderung|&v_p_s"; xdotool key ctrl+y; xdotool type 1,200.50; }
BOX_art=Zahl
fix_art() { xdotool type 77; xdotool key Tab; close_window "$W"; }
stored_art() {
  local a b
  a="$(dbf art 1 'Str(vk_preiseu, 10, 2)')"; b="$(dbf art 2 'Str(vk_preiseu, 10, 2)')"
  [ "$a|$b" = "77.00|15.00" ] || note "articles 100 and 500 hold $a and $b, not 77.00 and 15.00"
}
open_stapel() { xdotool key alt+r; click_at "$WIN" "Sorvanta|Stapel Barvorlagen"; W="$(await_window "${TITLE_OF[stapel]}" | head -1)" || W=""; }
bad_stapel() { click_at "$W" "Stapelverarbeitung|dDatum"; xdotool key Home shift+End; xdotool type 31.02.2026; }
BOX_stapel=Datum
fix_stapel() { xdotool key Home; xdotool type 28; click_at "$W" "Stapelverarbeitung|Kasse Summe"; close_window "$W"; }
stored_stapel() {
  local got; got="$("$RTCLI" dump --data "$DATA" kbbuch | grep -E 'Barvorlage Mustermann' | grep -oE '\|20[0-9]{6}\|' | tr -d '|' | tr '\n' ' ' || true)"
  [ "$got" = "20260228 " ] || note "the batch booked on '$got', not 20260228"
}
open_policen() { xdotool key alt+g; click_at "$WIN" "Sorvanta|Policen"; W="$(await_window "${TITLE_OF[policen]}" | head -1)" || W=""; }
bad_policen() { click_at "$W" "Versicherungsanschreiben|bez_am"; xdotool key Home; xdotool type 31022026; }
BOX_policen=Datum
fix_policen() { xdotool key Home; xdotool type 28; xdotool key Tab; close_window "$W"; }
stored_policen() {
  local a b
  a="$(dbf vv 1 'DToS(bez_am)')"; b="$(dbf vv 2 'DToS(bez_am)')"
  [ "$a|$b" = "20260228|" ] || note "the policies hold the payment dates '$a' and '$b', not 20260228 and none"
}
open_kasse() { click_at "$WIN" "Sorvanta|Kasse"; W="$(await_window "${TITLE_OF[kasse]}" | head -1)" || W=""; }
bad_kasse() { click_at "$W" "K|dDatum1"; xdotool key Home; xdotool type 31022026; }
BOX_kasse=Datum
# The period's date is no record: the correction is taken without a further box, and the book
# closes on its own question.
fix_kasse() { xdotool key Home; xdotool type 28; xdotool key Tab; close_window "$W"; }
stored_kasse() { :; }
# The invoice (case 123 has a line already, its cash advance): article 500 typed into a new line, "1,200.50" into its amount cell; corrected to 77
# and saved, the case has that one line.
open_rechnung() {
  xdotool key alt+r; click_at "$WIN" "Sorvanta|Rechnung erstellen"
  W="$(await_window "${TITLE_OF[rechnung]}" | head -1)" || W=""
}
# Keys at a typist's pace (the rows "rechnung_burst" type them in a burst).
bad_rechnung() { await_focus "$W"; xdotool type 500; xdotool key --delay 300 Tab Return Return Return; xdotool type 1,200.50; }
BOX_rechnung=Zahl
fix_rechnung() { xdotool type 77; xdotool key Return; close_window "$W"; }
# The same keys in a burst, all of them there before the cell the first Return closes is gone.
# Opened by a burst as well: a name typed into the case window, Alt+R and at once a click on the
# button of the page Alt+R shows.
open_rechnung_burst() {
  xdotool type --delay 0 Erika; xdotool key --delay 0 alt+r; click_at "$WIN" "Sorvanta|Rechnung erstellen"
  W="$(await_window "${TITLE_OF[rechnung]}" | head -1)" || W=""
}
bad_rechnung_burst() { await_focus "$W"; xdotool type --delay 0 500; xdotool key --delay 0 Tab Return Return Return; xdotool type --delay 0 1,200.50; }
BOX_rechnung_burst=Zahl
fix_rechnung_burst() { fix_rechnung; }
stored_rechnung_burst() { stored_rechnung; }
stored_rechnung() {
  local got; got="$("$RTCLI" dump --data "$DATA" auftr | grep -F '|Gutschrift ' | cut -d'|' -f10 | tr -d ' ' | tr '\n' ' ' || true)"
  [ "$got" = "77.00 " ] || note "the invoice holds the lines of article 500 '$got', not one of 77.00"
}
# The case window over best.dbf left damaged: a name typed into "Vorname" is refused when left.
open_lesen() { W="$WIN"; }
bad_lesen() { click_at "$W" "vorname"; xdotool type Erika; }
BOX_lesen="Nur lesen"
fix_lesen() { :; }
stored_lesen() { cmp -s "$DATA/best.dbf" "$E2E_TMP/best.damaged" || note "best.dbf changed"; }

# WINDOW;WAY;ANSWER;MODES: the refused value typed into the window's entry, left by WAY (a key or
# "click PLACE"), the box answered by ANSWER; played under the window manager, and bare as well
# where MODES says so.
ROWS='art;Tab;Enter;bare
art;click Eingabe/Änderung|bestand;Esc;
art;click Eingabe/Änderung|vor;click;bare
art;click Eingabe/Änderung|vor;Enter;
stapel;click Stapelverarbeitung|browse 1;Enter;bare
stapel;click Stapelverarbeitung|browse 2;letter;
stapel;click Stapelverarbeitung|Kasse Summe;click;
policen;Tab;Esc;
policen;click Versicherungsanschreiben|name2;letter;bare
policen;click Versicherungsanschreiben|browse 1;Enter;
policen;click Versicherungsanschreiben|browse 2;click;
kasse;click K|Monat;Enter;bare
kasse;click K|> vor;Enter;
kasse;click K|browse 5;Esc;
kasse;Return;Enter;bare
kasse;Tab;letter;
rechnung;Tab;Enter;bare
rechnung;Return;letter;
rechnung;click Rechnung|cNt;Esc;bare
rechnung;click Rechnung|browse 1;click;
rechnung;click Rechnung|browse 2;Enter;bare
rechnung;click Rechnung|Hinweise F1;letter;
rechnung;click Rechnung|Speichern F10;click;bare
rechnung_burst;Tab;Enter;bare
rechnung_burst;click Rechnung|browse 1;letter;
lesen;Tab;Enter;bare
lesen;click Sorvanta|name;Esc;
lesen;click Sorvanta|> vor;click;bare
lesen;Return;letter;'

run_rows() {
  local window way answer modes box
  while IFS=';' read -r window way answer modes; do
    [ "$1" = bare ] && [ "$modes" != bare ] && continue
    [[ "$window" =~ ${REALX_ONLY:-.} ]] || continue  # by hand: REALX_ONLY=kasse plays those rows only
    ROW="$1, $window, ${way#click }, box answered by $answer"
    echo "row: $ROW" >&2
    rm -rf "$BASE"; cp -a "$INST.fresh" "$BASE"
    if [ "$window" = lesen ]; then
      cut_last "$BASE/daten/best.dbf"; cp "$BASE/daten/best.dbf" "$E2E_TMP/best.damaged"
      start_damaged || { end_program || true; continue; }
    else
      start_program "$TITLE" || { end_program || true; continue; }
    fi
    "open_$window" || true
    [ -n "$W" ] || { note "the window did not come: $(unshown "${TITLE_OF[$window]}")"; end_program || true; continue; }
    "bad_$window" || true
    case "$way" in
      click*) click_at "$W" "${way#click }" ;;
      *) xdotool key "$way" ;;
    esac
    box="BOX_$window"
    answer_box "${!box}" "$answer" || { end_program || true; continue; }
    await_focus "$W"
    "fix_$window" || true
    stray || true
    if ! end_program; then note "the program did not end (a box came back)"; continue; fi
    "stored_$window" || true
  done <<<"$ROWS"
}

# cut_last FILE: the table's end mark and the last byte of its last record gone.
cut_last() {
  /usr/bin/python3 - "$1" <<'PY'
import sys
p = sys.argv[1]
b = open(p, "rb").read()
if b[-1:] == b"\x1a": b = b[:-1]
open(p, "wb").write(b[:-1])
PY
}
# The program started over the damaged case table, "Nein" at its question.
start_damaged() {
  rm -rf "$INST"; cp -a "$BASE" "$INST"
  (cd "$INST" && QT_QPA_PLATFORM=xcb exec "$OMBRAX" >"$E2E_TMP/app.out" 2>&1) &
  APPPID=$!
  await_window '^Tabelle beschädigt$' 600 >/dev/null || { note "no question about the damaged table: $(tail -3 "$E2E_TMP/app.out")"; return 1; }
  xdotool key n
  WIN="$(await_window "^$TITLE\$" 600 | head -1)" || { note "the case window did not come"; return 1; }
  click_at "$WIN" vorname
}

learn_window_places
run_rows bare
if start_wm; then
  learn_window_places
  run_rows "window manager"
else
  echo "note: no window manager installed, a part of the rows ran bare only"
fi
realx_done
