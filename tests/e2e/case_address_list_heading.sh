# The address book's pick list ("Adressen wählen" on the case's insurance page) shows its last
# heading whole: the two-character "Gruppe" column is as wide as its heading, so wider than the
# five-character "Kennz" column (before, it showed "Gru").
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
"$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "vers", , .F.)' 'OrdListAdd("xverskz")' \
  'DbAppend()' 'FieldPut(1, "HUK")' 'FieldPut(2, "HUK-COBURG")' 'DbCloseArea()' >/dev/null
play <<'P'
focus cStringN
type 4711
press Neu
key Alt+G
press Adressen wählen
eval oCB:childList()[1]:getColumn(1):heading + "|" + oCB:childList()[1]:getColumn(8):heading
eval {oCB:childList()[1]:cellRect(1, 1), oCB:childList()[1]:cellRect(1, 8)}
key Esc
answer Yes
key F10
P
expect_rc 0
expect_line "= Kennz|Gruppe"
read -r l1 r1 l8 r8 < <(sed -n 's/^= {{\([0-9]*\), [0-9]*, \([0-9]*\), [0-9]*}, {\([0-9]*\), [0-9]*, \([0-9]*\), [0-9]*}}$/\1 \2 \3 \4/p' <<<"$OUT")
[ -n "${r8:-}" ] || fail "no cell rectangles read"
[ $((r8 - l8)) -gt $((r1 - l1)) ] || fail "\"Gruppe\" is $((r8 - l8)) pixels wide, \"Kennz\" $((r1 - l1))"
pass
