# The case window's notices ("Neue Auftrag-Nr.: 4711 angelegt.", "Auftrag nicht vorhanden.") cover
# no button and no entry of the window, on any page, at 800 x 600 and at 1024 x 768: each notice's
# rectangle on the desktop is checked against every button and entry of the form. Before, the
# notice of "Neu" lay over the corner of "Termin nach Uhrzeit" and "Rechnung ohne Lager".
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
# The buttons and entries (of every page) that the shown notice meets, by caption or name.
overlap='(t := oBest:oTip, p := t:currentPos(), z := t:currentSize(), a := {}, AEval(oBest:DruckKnopf, {|b| q := calcAbsolutePosition({0,0}, b), s := b:currentSize(), IIf(q[1] < p[1]+z[1] .and. p[1] < q[1]+s[1] .and. q[2] < p[2]+z[2] .and. p[2] < q[2]+s[2], AAdd(a, b:caption), NIL)}), AEval(oBest:editControls, {|b| q := calcAbsolutePosition({0,0}, b), s := b:currentSize(), IIf(q[1] < p[1]+z[1] .and. p[1] < q[1]+s[1] .and. q[2] < p[2]+z[2] .and. p[2] < q[2]+s[2], AAdd(a, b:cargo), NIL)}), a)'
inside='(t := oBest:oTip, p := t:currentPos(), z := t:currentSize(), d := AppDesktop():currentSize(), p[1] >= 0 .and. p[2] >= 0 .and. p[1]+z[1] <= d[1] .and. p[2]+z[2] <= d[2])'
for size in 800x600 1024x768; do
  w=${size%x*} h=${size#*x}
  echo "{\"screens\":[{\"name\":\"s\",\"x\":0,\"y\":0,\"width\":$w,\"height\":$h,\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}" \
    >"$E2E_TMP/screen.json"
  export QT_QPA_PLATFORM="offscreen:configfile=$E2E_TMP/screen.json"
  rm -rf "$INST" "$E2E_TMP/home"
  new_installation
  play <<P
eval AppDesktop():currentSize()
eval Len(oBest:DruckKnopf) > 30 .and. Len(oBest:editControls) > 30
focus cStringN
type 4711
press Neu
dump
eval $overlap
eval $inside
focus cStringS
type 99
press suche Nr.
dump
eval $overlap
eval $inside
answer Yes
key F10
P
  expect_rc 0
  expect_line "= {$w, $h}"
  [ "$(grep -cxF "= .T." <<<"$OUT")" -eq 3 ] || fail "$size: a notice off the desktop, or the form without its controls"
  expect_line "@notice Neue Auftrag-Nr.:   4711 angelegt."
  expect_line "@notice Auftrag nicht vorhanden."
  [ "$(grep -cxF "= {}" <<<"$OUT")" -eq 2 ] || fail "$size: a notice covers $(grep -m1 '^= {[^}0-9]' <<<"$OUT")"
done
pass
