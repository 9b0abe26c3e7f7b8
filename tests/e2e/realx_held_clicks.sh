# On a real X display: a double click or a drag made while keys typed just before it still wait
# for the program comes after those keys whole, as it would a moment later. "Mustermann" typed
# into the first name and at once a double click on it (the word is selected) or a drag from
# behind its end to the window's left edge (all of it is selected); "X" typed then replaces the
# selection: "X" is stored. Typed at a typist's pace, the same. Each row is played bare and under
# a window manager. Skipped only when no X server can start.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/realx.lib"
source "$(dirname "$0")/save_fixtures.bash"

new_installation
seed_case 4711 Lindner
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"

first_name() {
  "$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "best", , .T.)' 'DbGoto(1)' 'AllTrim(vorname)' 2>&1 | tail -1
}

run_rows() {
  local way pace delay vx vy got
  read -r vx vy <<<"${AT[vorname]}"
  for way in double drag; do
    for pace in burst typist; do
      ROW="$1, $way, $pace"
      [ "$pace" = burst ] && delay=0 || delay=300
      start_program "$TITLE" || { end_program || true; continue; }
      await_focus "$WIN"
      xdotool key ctrl+y
      # The mouse at the word's middle (or past its end) and the keys in one command: no pause.
      if [ "$way" = double ]; then
        xdotool key --delay "$delay" M u s t e r m a n n mousemove --window "$WIN" $((vx - 95)) "$vy" \
          click --repeat 2 --delay 60 1
      else
        xdotool key --delay "$delay" M u s t e r m a n n mousemove --window "$WIN" $((vx + 60)) "$vy" \
          mousedown 1 mousemove --window "$WIN" $((vx - 20)) "$vy" mousemove --window "$WIN" 5 "$vy" mouseup 1
      fi
      xdotool type X
      xdotool key Tab
      if ! end_program; then note "the program did not end (a box came back)"; continue; fi
      got="$(first_name)"
      [ "$got" = X ] || note "4711's first name is '$got', not X (the selection replaced)"
    done
  done
}

learn_places dump "where vorname"
TITLE="${TITLES[0]}"
run_rows bare
if start_wm; then
  learn_places dump "where vorname"
  TITLE="${TITLES[0]}"
  run_rows "window manager"
fi
realx_done
