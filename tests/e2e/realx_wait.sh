# On a real X display, network operation: what the user types while the program waits quietly for
# a record another workstation (a second runtime process) holds is kept, not taken by the wait.
# A first name typed into case 4711 and left by Tab, "xyz" typed at once (during the wait if the
# record is held), another Tab, the program ended: whether the record was free, held a moment, or
# held on until "Abbrechen" answered the question (the first name's typing stays in the window and
# goes with the end), the same is stored as when it was free: the first name, and "xyz" typed over
# the start of the name, the entry that has the keyboard after the step. Each row is played bare
# and under a window manager. Skipped only when no X server can start.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/realx.lib"
source "$(dirname "$0")/save_fixtures.bash"

new_installation
seed_case 4711 Mustermann
seed_case 4712 Lindner
network_operation
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"

field() { # RECNO EXPRESSION, in best.dbf as stored
  "$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "best", , .T.)' "DbGoto($1)" "$2" 2>&1 | tail -1
}

# How the other workstation holds 4711's record while Tab leaves the first name: not at all, a
# moment (it lets go once "xyz" is typed), on (until the question is answered "Abbrechen").
HOLDS='free moment on'

run_rows() {
  local held got
  for held in $HOLDS; do
    ROW="$1, record held: $held"
    start_program "$TITLE" || { end_program || true; continue; }
    await_focus "$WIN"
    [ "$held" = free ] || rtcli_holds best 1
    click_at "$WIN" vorname
    xdotool key ctrl+y
    xdotool type Erika
    xdotool key Tab
    xdotool type xyz
    case "$held" in
      moment) kill "$HELD"; wait "$HELD" 2>/dev/null || true ;;
      on)
        answer_box "Datensatz gesperrt" letter a || { end_program || true; continue; }
        kill "$HELD"; wait "$HELD" 2>/dev/null || true
        await_focus "$WIN" ;;
    esac
    xdotool key Tab
    if ! end_program; then note "the program did not end (a box came back)"; continue; fi
    got="$(field 1 'AllTrim(vorname)')"
    [ "$got" = Erika ] || note "4711's first name is '$got', not Erika"
    got="$(field 1 'AllTrim(name)')"
    [ "$got" = xyztermann ] || note "4711's name is '$got', not xyztermann (xyz typed over Mustermann)"
  done
}

learn_places dump "where vorname" "where name"
TITLE="${TITLES[0]}"
run_rows bare
if start_wm; then
  learn_places dump "where vorname" "where name"
  run_rows "window manager"
else
  echo "note: no window manager installed, the rows ran bare only"
fi

realx_done
