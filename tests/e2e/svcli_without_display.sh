# The programs that show a window, run without a display: each says in one German sentence that a
# display is needed, and nothing else (the toolkit's plugin lines and its advice to reinstall go to
# the error log), and ends with exit code 1 (not the GUI library's abort).
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
for cmd in "$SVCLI draw --data $DATA --desc s_best" "$SVCLI print --data $INST --sheet BL_R --preview" "$OMBRAX"; do
  set +e
  OUT="$(cd "$INST" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $cmd 2>&1)"
  RC=$?
  set -e
  SCRIPT="$cmd"
  name="$(basename "${cmd%% *}")"; [ "$name" = svcli ] && name="svcli $(set -- $cmd; echo "$2")"
  expect_rc 1
  expect_line "$name: Die Anzeige kann nicht geöffnet werden (DISPLAY=). Das Programm braucht eine grafische Sitzung; ohne eine: xvfb-run $name"
  [ "$(wc -l <<<"$OUT")" -eq 1 ] || fail "more than the one sentence"
done
grep -qF "qt.qpa" "$INST/sorvanta-error.log" "$DATA/sorvanta-error.log" 2>/dev/null || fail "the toolkit's lines are not in the error log"
pass
