# On a real X display under a window manager, the user's own close of the case window (Alt+F4, the
# window manager's close) asks "Programm sofort beenden."; "Nein" keeps the window with the typing,
# "Ja" ends the program with the typing stored. Skipped only when no X server or no window manager
# can start.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/realx.lib"

new_installation
seed_case 4711 Mustermann
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"
start_wm || { echo "SKIP: no window manager"; exit 77; }
learn_places dump "where vorname"
TITLE="${TITLES[0]}"
[ -n "${AT[vorname]:-}" ] || fail "no place: $OUT"

ROW="close by the window manager"
start_program "$TITLE" || fail "the case window did not come"
xdotool key ctrl+y
xdotool type Erika
xdotool key alt+F4
await_window '^Programm sofort beenden\.$' >/dev/null || fail "Alt+F4 asked nothing"
xdotool key n
gone_window '^Programm sofort beenden\.$' || fail "the exit question stays after Nein"
kill -0 "$APPPID" 2>/dev/null || fail "the program ended after Nein"
await_focus "$WIN"
xdotool key alt+F4
await_window '^Programm sofort beenden\.$' >/dev/null || fail "the second Alt+F4 asked nothing"
xdotool key j
for _ in $(seq 200); do kill -0 "$APPPID" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$APPPID" 2>/dev/null || fail "Ja did not end the program"
wait "$APPPID" 2>/dev/null || true; APPPID=""
got="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "best", , .F.)' 'DbGoto(1)' 'AllTrim(vorname)' 2>&1 | tail -1)"
[ "$got" = "Erika" ] || fail "4711's first name is '$got', not Erika"
realx_done
