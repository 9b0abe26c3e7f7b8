# On a real X display, bare and under a window manager: a screen button whose program text moves
# the case window far off the screen and disables it, or sizes it to nothing, leaves the window on
# the screen, and the user reaches it: a click into it gives it the keyboard, a first name clicked
# into and typed is stored, F10 asks to end the program. Skipped only when no X server can start.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/realx.lib"

BUTTON='focus FIELD_POS;type 16;focus FIELD_NAME;type Fenster;focus SPAT;type 358;focus ZEIT;type 2;focus BRT;type 100;focus HOT;type 22'
new_installation
seed_case 4711 Mustermann
SEEDED="$E2E_TMP/seeded"
cp -a "$INST" "$SEEDED"

# base NAME TEXT: a copy of the seeded installation whose case screen has the button running TEXT.
base() {
  rm -rf "$INST"; cp -a "$SEEDED" "$INST"
  play <<P
$(case_screen_new_row)
focus FIELD_TYPE
type P
$(tr ';' '\n' <<<"$BUTTON")
focus TEXT
type $2
key F10
P
  expect_rc 0
  rm -rf "$E2E_TMP/$1"; cp -a "$INST" "$E2E_TMP/$1"
}
base off 'oBestMaske:setPos({-10000, -10000}), oBestMaske:disable()'
base small 'oBestMaske:setSize({0, 0}), oBestMaske:setPos({-10000, -10000})'

first_name() {
  "$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "best", , .T.)' 'DbGoto(1)' 'AllTrim(vorname)' 2>&1 | tail -1
}
# The window's top left corner (below its title) lies on the screen with a good part of the window
# to its right and below it: notes it when it does not.
on_screen() {
  local g x y w h sw sh
  g="$(xdotool getwindowgeometry --shell "$WIN" 2>/dev/null)" || { note "no geometry of the window"; return 1; }
  eval "$g"; x=$X y=$Y w=$WIDTH h=$HEIGHT
  read -r sw sh <<<"$(xdotool getdisplaygeometry)"
  ((x >= 0 && y >= 0 && w >= 200 && h >= 100 && x + 200 <= sw && y + 100 <= sh)) ||
    { note "the window lies at $x,$y, ${w}x$h, out of reach on the screen ${sw}x$sh"; return 1; }
}

# Presses the button and waits (up to 10 s) until the window's place or size changed.
press_button() {
  local before now
  before="$(xdotool getwindowgeometry "$WIN" 2>/dev/null)"
  click_at "$WIN" Fenster
  for _ in $(seq 100); do
    now="$(xdotool getwindowgeometry "$WIN" 2>/dev/null)"
    [ "$now" != "$before" ] && return 0
    sleep 0.1
  done
  note "the window did not change after the button"
}

run_rows() {
  local got
  ROW="$1, moved off and disabled"
  BASE="$E2E_TMP/off"
  start_program "$TITLE" || { end_program || true; return; }
  press_button
  on_screen || true
  click_at "$WIN" vorname
  await_focus "$WIN"
  xdotool key ctrl+y
  xdotool type Erika
  xdotool key Tab
  if ! end_program; then note "the program did not end by F10"; else
    got="$(first_name)"
    [ "$got" = Erika ] || note "4711's first name is '$got', not Erika"
  fi

  ROW="$1, sized to nothing"
  BASE="$E2E_TMP/small"
  start_program "$TITLE" || { end_program || true; return; }
  press_button
  if on_screen; then
    eval "$(xdotool getwindowgeometry --shell "$WIN")"
    xdotool mousemove --window "$WIN" $((WIDTH / 2)) $((HEIGHT / 2)) click 1
    await_focus "$WIN"
  fi
  end_program || note "the program did not end by F10"
}

PLACES_FROM="$E2E_TMP/off"
learn_places dump "where vorname" "where Fenster"
TITLE="${TITLES[0]}"
run_rows bare
if start_wm; then
  learn_places dump "where vorname" "where Fenster"
  TITLE="${TITLES[0]}"
  run_rows "window manager"
fi
realx_done
