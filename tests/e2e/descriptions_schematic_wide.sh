# The layout schematic of the screen editor on a 1024 x 768 desktop (nV 1.28): its viewport fills
# the schematic area, which the form made 1.28 times as large (308 x 200 before), and its page is
# the scaled desktop, so the case window's description is drawn whole (looked at in a screenshot).
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
echo '{"screens":[{"name":"wide","x":0,"y":0,"width":1024,"height":768,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]}' \
  >"$E2E_TMP/screen.json"
export QT_QPA_PLATFORM="offscreen:configfile=$E2E_TMP/screen.json"
new_installation
play <<'P'
press Formulare
press Masken
press Bearbeiten
dump
eval AppDesktop():currentSize()
eval oPS:setViewport()
key Esc
key Esc
P
expect_rc 0
expect_line "@dialog Eingabe/Änderung von: s_art"
expect_line "= {1024, 768}"
expect_line "= {0, 0, 394.24, 256}"
pass
