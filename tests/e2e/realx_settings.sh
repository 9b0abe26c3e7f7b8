# On a real X display, as a user starts the program: the settings ("Formulare", "Parameter") show
# each of their fields where a click reaches it. A field of the last rows ("STADT", the town on the
# letters) is clicked into, retyped and the editor closed by its button: the new town is stored.
# Played bare and under a window manager. Skipped only when no X server can start.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/realx.lib"

new_installation
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"

TITLE=""
learn_settings_places() {
  learn_places dump "where vorname" "where Formulare" "press Formulare" dump "where Parameter" "press Parameter" dump \
    "where STADT" "where Schließen" "key Esc" "key Esc" "key F10" "answer Yes"
  TITLE="${TITLES[0]}"
  [ -n "${AT[Datensatz|STADT]:-}" ] || fail "no place: $OUT"
}
setting() { # FIELD, as stored
  "$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "mwstdat", , .T.)' "AllTrim($1)" 2>&1 | tail -1
}

run_row() {
  ROW="$1"
  start_program "$TITLE" || { end_program || true; return; }
  click_at "$WIN" "Sorvanta|Formulare"
  local fw ew
  fw="$(await_window '^F O R M U L A R' 600 | head -1)" || { note "form management did not come: $(unshown '^F O R M U L A R')"; end_program || true; return; }
  click_at "$fw" "F|Parameter"
  ew="$(await_window '^Datensatz bearbeiten$' 600 | head -1)" || { note "the settings did not come: $(unshown '^Datensatz bearbeiten$')"; end_program || true; return; }
  click_at "$ew" "Datensatz|STADT"
  # The town marked whole and typed over.
  xdotool key Home shift+End
  xdotool type Lindental
  click_at "$ew" "Datensatz|Schließen"
  gone_window '^Datensatz bearbeiten$' || note "the settings stay after Schließen"
  await_focus "$fw"
  xdotool key Escape
  gone_window '^F O R M U L A R' || note "form management stays after Esc"
  await_focus "$WIN"
  end_program || { note "the program did not end"; return; }
  got="$(setting stadt)"
  [ "$got" = "Lindental" ] || note "the town stored is '$got', not Lindental (its entry is out of reach)"
}

learn_settings_places
run_row bare
if start_wm; then
  learn_settings_places
  run_row "window manager"
else
  echo "note: no window manager installed, the row ran bare only"
fi
realx_done
