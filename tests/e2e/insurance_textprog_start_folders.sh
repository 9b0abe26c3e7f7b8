# Two desks sharing one user's configuration write letters while the first desk's text program (a
# word processor still starting) runs: each program keeps its own start folder and can work in it;
# neither start removes the other's.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/insurance_fixture.bash"
new_installation
insurance_fixture
# The stand-in waits, then writes a file into its working directory and tells whether it could.
TP="$E2E_TMP/halter.sh"
printf '#!/bin/sh\nsleep 8\nif touch ./sitzung; then echo "$PWD" >"%s.ok.$$"; else echo "$PWD" >"%s.weg.$$"; fi\n' "$TP" "$TP" >"$TP"
chmod +x "$TP"
choose_textprog "$TP"
expect_rc 0
network_operation
expect_rc 0
LETTER='focus cStringS
type 123
press suche Nr.
choose
eval AdressBrief(oCB, "Allianz", "", "", "")'
# Desk A writes its letter and stays open; desk B writes one while A's text program runs.
bg_play A <<P
$LETTER
wait $SIG/weiter
P
reach A weiter
play <<P
$LETTER
P
expect_rc 0
go weiter
bg_end A
expect_rc 0
for i in $(seq 1 200); do [ "$(ls "$TP".ok.* "$TP".weg.* 2>/dev/null | wc -l)" -ge 2 ] && break; sleep 0.1; done
ls "$TP".weg.* >/dev/null 2>&1 && fail "a text program lost its start folder: $(cat "$TP".weg.*)"
[ "$(ls "$TP".ok.* 2>/dev/null | wc -l)" -eq 2 ] || fail "expected two text programs working, found: $(ls "$TP".* 2>/dev/null)"
[ "$(cat "$TP".ok.* | sort -u | wc -l)" -eq 2 ] || fail "the two programs shared one start folder"
pass
