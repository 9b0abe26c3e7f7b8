# svcli's commands that show a window, run without a display: each says that a display is needed
# and ends with exit code 1 (not the GUI library's abort).
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
for cmd in "draw --data $DATA --desc s_best" "print --data $INST --sheet BL_R --preview"; do
  set +e
  OUT="$(cd "$E2E_TMP" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$SVCLI" $cmd 2>&1)"
  RC=$?
  set -e
  SCRIPT="svcli $cmd"
  expect_rc 1
  expect_text "svcli ${cmd%% *}: Die Anzeige kann nicht geöffnet werden (DISPLAY=). Das Programm braucht eine grafische Sitzung"
done
pass
