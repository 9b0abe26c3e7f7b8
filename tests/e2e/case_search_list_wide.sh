# The case search's pick list on a 1024 x 768 desktop shows every column whole: it is as wide as
# its columns and the vertical scroll bar need (the columns end before the bar), so no horizontal
# bar; it stays on the desktop. Before, the fixed 425 x 175 list cut "Sterbedatum".
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
echo '{"screens":[{"name":"wide","x":0,"y":0,"width":1024,"height":768,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]}' \
  >"$E2E_TMP/screen.json"
export QT_QPA_PLATFORM="offscreen:configfile=$E2E_TMP/screen.json"
new_installation
play <<'P'
focus cStringN
type 4711
press Neu
focus name
type Mustermann
focus vorname
type Hans-Joachim
focus gestorben
type 01022024
focus cStringF
type Must
press Verstorbene
eval AppDesktop():currentSize()
eval oCB:childList()[1]:getColumn(oCB:childList()[1]:colCount):heading
eval {oCB:childList()[1]:currentSize()[1], oCB:childList()[1]:cellRect(1, oCB:childList()[1]:colCount)[3]}
eval {oCB:cargo:currentPos()[1], oCB:cargo:currentSize()[1]}
key Enter
dump
answer Yes
key F10
P
expect_rc 0
expect_line "= {1024, 768}"
expect_line "= Sterbedatum"
expect_line "@notice Auftrag gefunden."
read -r list right < <(sed -n 's/^= {\([0-9]*\), \([0-9]*\)}$/\1 \2/p' <<<"$OUT" | sed -n 2p)
read -r x width < <(sed -n 's/^= {\([0-9]*\), \([0-9]*\)}$/\1 \2/p' <<<"$OUT" | sed -n 3p)
# The vertical bar (14 pixels in the offscreen style) stands one pixel in from the list's right edge.
[ $((right + 15)) -le "$list" ] || fail "the last column ends at $right, under the bar of the $list-wide list"
[ $((x + width)) -le 1024 ] || fail "the list reaches $((x + width)), past the desktop"
pass
