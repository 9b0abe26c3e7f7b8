# On a real X display, as a user starts the program (no play, no offscreen platform): an impossible
# date left by Tab, Enter, a click into another entry or a click on "> vor" over a stored date is
# refused by one box; whatever answers it (Enter, Esc, a click on OK, its letter), the entry keeps
# the focus, no move is made, and the correction typed next is stored in the same case. After
# "Nein" to the exit question the window takes the keyboard again (Alt+L, a typed name). The same
# for an appointment's date, and for the box a case deleted on the other desk brings when a name
# typed into it is left. Each row is played bare and under a window manager. Skipped only when no X
# server can start.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/realx.lib"

new_installation
seed_case 4711 Mustermann
seed_case 4712 Lindner
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"

# Where the controls are in the case window and the appointments on this display.
TITLE=""
TERMINE=""
learn_case_places() {
  learn_places dump "where gestorben" "where vorname" "where name" "where > vor" "where Termine" "press Termine" "dump" "where Neu" "key Esc"
  TITLE="${TITLES[0]}"
  TERMINE="${TITLES[1]:-}"
  [ -n "${AT[gestorben]:-}" ] || fail "no place: $OUT"
}

field() { # RECNO EXPRESSION, in best.dbf as stored
  "$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "best", , .F.)' "DbGoto($1)" "$2" 2>&1 | tail -1
}
seed_death_date() { # 4711 with a death date stored before
  "$SVCLI" eval --home "$BASE" 'DbGoto(1)' 'DbRLock()' "FieldPut(FieldPos('gestorben'), SToD('20260101'))" 'DbCommit()' 'DbUnlock()' >/dev/null 2>&1 || fail "seeding the death date"
}

# WAY|ANSWER|STORED BEFORE: an impossible date typed into the death date, left by WAY, the box
# answered by ANSWER, then 28.02.2026 typed and left by Tab.
ROWS='Tab|Enter|
Tab|Esc|
Enter|click|
click vorname|letter|
click vorname|Enter|
click > vor|Enter|20260101
click > vor|click|20260101'

run_rows() {
  local way answer before
  while IFS='|' read -r way answer before; do
    ROW="$1, $way, box answered by $answer${before:+, over a stored date}"
    rm -rf "$BASE"; cp -a "$INST.fresh" "$BASE"
    [ -n "$before" ] && seed_death_date
    start_program "$TITLE" || { end_program || true; continue; }
    click_at "$WIN" gestorben
    xdotool key Home
    xdotool type 30022026
    case "$way" in
      Tab) xdotool key Tab ;;
      Enter) xdotool key Return ;;
      click*) click_at "$WIN" "${way#click }" ;;
    esac
    answer_box Datum "$answer" || { end_program || true; continue; }
    await_focus "$WIN"
    # The entry has the keyboard, its cursor at its start: the correction goes into it.
    xdotool type 28022026
    xdotool key Tab
    if ! end_program; then note "the program did not end (a box came back)"; continue; fi
    got="$(field 1 'DToS(gestorben)')"
    [ "$got" = "20260228" ] || note "4711 holds the death date '$got', not 20260228"
    got="$(field 2 'DToS(gestorben)')"
    [ -z "$(tr -d ' ' <<<"$got")" ] || note "4712 holds the death date '$got', not none"
  done <<<"$ROWS"
}

# The appointments: a new one's date 30.02.2026 left by Tab; the box answered once; the correction
# stored.
run_appointment_rows() {
  local answer
  for answer in Enter letter; do
    ROW="$1, appointments, box answered by $answer"
    rm -rf "$BASE"; cp -a "$INST.fresh" "$BASE"
    start_program "$TITLE" || { end_program || true; continue; }
    # Opened by its key once the window has the keyboard: what is proven here is the date box inside.
    await_focus "$WIN"
    xdotool key alt+t
    local tw
    tw="$(await_window "^$TERMINE\$" 600 | head -1)" || { note "the appointments did not come: $(unshown "^$TERMINE\$")"; end_program || true; continue; }
    click_at "$tw" Neu
    xdotool type 30022026
    xdotool key Tab
    answer_box Datum "$answer" || { end_program || true; continue; }
    await_focus "$tw"
    xdotool type 28022026
    xdotool key Tab
    xdotool key Escape
    gone_window "^$TERMINE\$" || note "the appointments stay open after Esc"
    if ! end_program; then note "the program did not end (a box came back)"; continue; fi
    "$RTCLI" dump --data "$DATA" term | grep -q '|20260228|' || note "no appointment on 28.02.2026 stored"
  done
}

# The exit question answered "Nein" (by its letter, by Esc), then Alt+L asks about deleting the
# case, and a name typed next reaches the entry.
run_exit_rows() {
  local answer
  for answer in letter Esc; do
    ROW="$1, exit question answered Nein by $answer"
    rm -rf "$BASE"; cp -a "$INST.fresh" "$BASE"
    start_program "$TITLE" || { end_program || true; continue; }
    xdotool key F10
    box="$(await_window '^Programm sofort beenden\.$' | head -1)" || { note "no exit question"; continue; }
    case "$answer" in
      letter) xdotool key n ;;
      Esc) xdotool key Escape ;;
    esac
    gone_window '^Programm sofort beenden\.$' || note "the exit question stays"
    await_focus "$WIN"
    xdotool key alt+l
    if await_window 'löschen\?$' >/dev/null; then xdotool key n; gone_window 'löschen\?$' || note "the delete question stays"
    else note "Alt+L asked nothing"; fi
    await_focus "$WIN"
    click_at "$WIN" vorname
    xdotool key ctrl+y
    xdotool type Erika
    xdotool key Tab
    end_program || { note "the program did not end"; continue; }
    got="$(field 1 'AllTrim(vorname)')"
    [ "$got" = "Erika" ] || note "4711's first name is '$got', not Erika"
  done
}

# The deleted-case box: network operation, 4711 shown here and deleted on the other desk (a play
# on the same installation); a name typed into it and left by WAY brings "Auftrag 4711 wurde
# gelöscht." once, answered by ANSWER; the keyboard stays in the window ("> vor" then shows 4712,
# or MOVES says the way out did: "press" holds the button down until the box has come, as a
# user's click does when the box comes at its press; the click still moves), and a name typed
# next into 4712 is stored there.
# Nothing typed into the deleted case is stored anywhere.
DELETED_ROWS='Tab|Enter|
click name|Esc|
click name|click|
Enter|letter|
press > vor|Enter|moves
press > vor|click|moves'
run_deleted_rows() {
  local way answer moves
  while IFS='|' read -r way answer moves; do
    ROW="$1, deleted case, $way, box answered by $answer"
    rm -rf "$BASE"; cp -a "$INST.net" "$BASE"
    start_program "$TITLE" || { end_program || true; continue; }
    await_focus "$WIN"
    play <<<$'answer Yes\npress Löschen'
    [ "$RC" -eq 0 ] || { note "the other desk did not delete 4711: $(tail -2 <<<"$OUT")"; end_program || true; continue; }
    click_at "$WIN" vorname
    xdotool key ctrl+y
    xdotool type Nachher
    case "$way" in
      Tab) xdotool key Tab ;;
      Enter) xdotool key Return ;;
      click*) click_at "$WIN" "${way#click }" ;;
      press*)
        xdotool mousemove --window "$WIN" ${AT[${way#press }]} mousedown 1
        await_window '^Auftrag$' >/dev/null || true
        xdotool mouseup 1 ;;
    esac
    answer_box Auftrag "$answer" o || { end_program || true; continue; }
    await_focus "$WIN"
    [ -n "$moves" ] || click_at "$WIN" "> vor"
    click_at "$WIN" vorname
    xdotool key ctrl+y
    xdotool type Weg
    xdotool key Tab
    if ! end_program; then note "the program did not end (a box came back)"; continue; fi
    got="$(field 2 'AllTrim(vorname)')"
    [ "$got" = "Weg" ] || note "4712's first name is '$got', not Weg"
    ! "$RTCLI" dump --data "$DATA" best | grep -q Nachher || note "the name typed into the deleted case was stored"
  done <<<"$DELETED_ROWS"
}

cp -a "$BASE" "$INST.fresh"
network_operation
cp -a "$INST" "$INST.net"
rm -rf "$INST"; cp -a "$INST.fresh" "$INST"
learn_case_places
run_rows bare
run_appointment_rows bare
run_exit_rows bare
run_deleted_rows bare
if start_wm; then
  learn_case_places
  run_rows "window manager"
  run_appointment_rows "window manager"
  run_exit_rows "window manager"
  run_deleted_rows "window manager"
else
  echo "note: no window manager installed, the rows ran bare only"
fi

realx_done
