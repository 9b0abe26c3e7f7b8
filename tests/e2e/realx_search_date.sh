# On a real X display, as a user starts the program: the appointments' search date typed without
# its year and started by Enter brings the word once and no search list; the date corrected in the
# same entry then opens the list. Played bare and under a window manager. Skipped only when no X
# server can start.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/realx.lib"

new_installation
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"
TERM_TITLE='^Eingabe/Änderung von Terminen$'
LIST='^Termine suchen$'

run_row() {
  ROW="$1"
  learn_places dump "where vorname" "key F10" "answer Yes"
  start_program "${TITLES[0]}" || { end_program || true; return; }
  await_focus "$WIN"
  xdotool key alt+t
  local tw
  tw="$(await_window "$TERM_TITLE" 600 | head -1)" || { note "the appointments did not come: $(unshown "$TERM_TITLE")"; end_program || true; return; }
  await_focus "$tw"
  # The window opens in the text search; the date search is the next entry.
  xdotool key Tab
  xdotool type 2412
  xdotool key Return
  answer_box Datum Enter || { end_program || true; return; }
  [ -z "$(xdotool search --onlyvisible --name "$LIST" 2>/dev/null || true)" ] || note "the search list opened over the refused date"
  await_focus "$tw"
  xdotool type 24122026
  xdotool key Return
  if await_window "$LIST" >/dev/null; then
    xdotool key Escape
    gone_window "$LIST" || note "the search list stays after Esc"
  else
    note "the corrected date opens no search list"
  fi
  xdotool key Escape
  gone_window "$TERM_TITLE" || note "the appointments stay after Esc"
  end_program || note "the program did not end (a box came back)"
}

run_row bare
if start_wm; then
  run_row "window manager"
else
  echo "note: no window manager installed, the row ran bare only"
fi
realx_done
