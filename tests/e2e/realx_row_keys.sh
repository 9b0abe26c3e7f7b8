# On a real X display, as a user starts the program: in the cash book's rows Alt+D presses
# "Stan~dardtexte" as it does from its entries; over an impossible date in the open date cell the
# key brings the date's box once, the texts stay shut and the cell keeps the keyboard: the
# correction (today) typed next goes into it, and Alt+D then opens the texts. Played bare and under a
# window manager. Skipped only when no X server can start.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/realx.lib"

new_installation
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"
Y=$(date +%Y)
BOOK='^K a s s e n b u c h$'
TEXTS='^Eingabe/Änderung von Standardtexten für die Kasse$'

TITLE=""
learn_case_places() {
  learn_places dump "where vorname" "where Kasse" "key F10" "answer Yes"
  TITLE="${TITLES[0]}"
  [ -n "${AT[Kasse]:-}" ] || fail "no place: $OUT"
}

# Alt+D must open the texts: noted when they do not come; closed again by F10.
texts_by_alt_d() {
  xdotool key alt+d
  local tw
  tw="$(await_window "$TEXTS" 100 | head -1)" || { note "Alt+D $1 did not open the texts"; return 1; }
  await_focus "$tw"
  xdotool key F10
  gone_window "$TEXTS" || note "the texts stay after F10"
}

run_row() {
  ROW="$1"
  start_program "$TITLE" || { end_program || true; return; }
  await_focus "$WIN"
  click_at "$WIN" Kasse
  local kw
  kw="$(await_window "$BOOK" 600 | head -1)" || { note "the cash book did not come: $(unshown "$BOOK")"; end_program || true; return; }
  await_focus "$kw"
  texts_by_alt_d "in the rows" || true
  await_focus "$kw"
  # The date cell of the first row, opened by Enter: an impossible date, then Alt+D.
  xdotool key Return
  xdotool type "3102$Y"
  xdotool key alt+d
  answer_box Datum Enter || true
  await_focus "$kw"
  [ -z "$(xdotool search --onlyvisible --name "$TEXTS" 2>/dev/null || true)" ] || note "the texts opened over the refused date"
  # The cell kept the keyboard, its cursor at its start: the correction goes into it.
  xdotool type "$(date +%d%m%Y)"
  texts_by_alt_d "over the corrected date" || true
  await_focus "$kw"
  xdotool key Escape
  if await_window '^Programm KASSE beenden\.$' >/dev/null; then xdotool key n; fi
  gone_window "$BOOK" || note "the cash book stays after Esc and Nein"
  await_focus "$WIN"
  end_program || note "the program did not end"
}

learn_case_places
run_row bare
if start_wm; then
  learn_case_places
  run_row "window manager"
else
  echo "note: no window manager installed, the row ran bare only"
fi
realx_done
