# An entry's write into one case keeps the other record locks the program holds in the case table
# (network operation): while a program text holds case 4711, typing into case 4712 is stored under
# 4712's own lock, and another workstation still cannot lock 4711 afterwards; 4712's lock goes with
# the write.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/damage.bash"
new_installation
network_operation
seed 4711 Erster
seed 4712 Zweiter

# locks N: whether another workstation (rtcli) can lock case record N now (.T. or .F.).
locks() {
  "$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "best", , .T.)' "DbGoto($1)" 'RLock()' 2>&1 | tail -1
}
field() {
  "$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "best", , .T.)' 'DbGoto(2)' "AllTrim(FieldGet(FieldPos('$1')))" 2>&1 | tail -1
}

bg_play A <<P
eval best->(DbRLock(1))
$SEARCH 4712
press suche Nr.
focus name
key End
type T
key Tab
wait $SIG/written
key F10
answer Yes
P
reach A written
first="$(locks 1)" own="$(locks 2)"
go written
bg_end A
expect_rc 0
expect_line "= .T."
[ "$first" = ".F." ] || fail "another workstation could lock case 4711 while the program held it ($first)"
[ "$own" = ".T." ] || fail "case 4712 was still locked after the entry's write ($own)"
[ "$(field name)" = "ZweiterT" ] || fail "4712's name is $(field name), not ZweiterT"
pass
