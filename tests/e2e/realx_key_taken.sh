# On a real X display, as a user starts the program: a new insurer's key that another address has
# ("HUK") is refused when Tab leaves it; the click into "Name 2" that follows (the user's next try)
# is refused too: what is typed next goes into the key entry, and no address is stored under a
# blank key with it. Played bare and under a window manager. Skipped only when no X server can
# start.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/realx.lib"
source "$(dirname "$0")/insurance_fixture.bash"

new_installation
insurance_addresses  # ALL, HUK, KRK
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"

TITLE=""
ADR='^Eingabe/Änderung von Versicherungs-Adressen$'
learn_book_places() {
  learn_places dump "where vorname" "key Alt+G" "where Adressbuch" "press Adressbuch" dump "where name2" \
    "key Esc" "key F10" "answer Yes"
  TITLE="${TITLES[0]}"
  [ -n "${AT[Eingabe/Änderung|name2]:-}" ] || fail "no place: $OUT"
}

run_row() {
  ROW="$1"
  start_program "$TITLE" || { end_program || true; return; }
  await_focus "$WIN"
  xdotool key alt+g
  click_at "$WIN" "Sorvanta|Adressbuch"
  local aw
  aw="$(await_window "$ADR" 600 | head -1)" || { note "the address book did not come: $(unshown "$ADR")"; end_program || true; return; }
  await_focus "$aw"
  xdotool key alt+n
  xdotool type HUK
  xdotool key Tab
  click_at "$aw" "Eingabe/Änderung|name2"
  xdotool type Zweite
  xdotool key Escape
  gone_window "$ADR" || note "the address book stays after Esc"
  await_focus "$WIN"
  end_program || { note "the program did not end"; return; }
  local blank
  blank="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "vers", , .T.)' 'nFound := 0' \
    "DbEval({|| nFound := nFound + IIf('Zweite' \$ FieldGet(FieldPos('name2')), 1, 0)})" 'nFound' 2>&1 | tail -1)"
  [ "$blank" = "0" ] || note "the click passed over the refused key: an address holds 'Zweite' in Name 2 ($("$RTCLI" dump --data "$DATA" vers | grep Zweite | cut -c1-60))"
}

learn_book_places
run_row bare
if start_wm; then
  learn_book_places
  run_row "window manager"
else
  echo "note: no window manager installed, the row ran bare only"
fi
realx_done
