# Two letters in a row from the address book while the text program takes two seconds to start
# (as a word processor does): each started program reads the letter to its own insurer, because
# every letter has a file of its own that is never replaced.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/insurance_fixture.bash"
new_installation
insurance_fixture
# The stand-in waits, then keeps what it reads, one file per start.
TP="$E2E_TMP/langsam.sh"
printf '#!/bin/sh\nsleep 2\ncp "$1" "%s.read.$$"\n' "$TP" >"$TP"
chmod +x "$TP"
choose_textprog "$TP"
expect_rc 0
play <<'P'
key Alt+G
press Adressbuch
choose
press Brief
press Vor
choose
press Brief
key Esc
P
expect_rc 0
for i in $(seq 1 100); do [ "$(ls "$TP".read.* 2>/dev/null | wc -l)" -ge 2 ] && break; sleep 0.1; done
READ=("$TP".read.*)
[ "${#READ[@]}" -eq 2 ] || fail "expected two started text programs, found: ${READ[*]}"
# The insurer each started program read, one line each, sorted.
GOT="$(for f in "${READ[@]}"; do grep -oE "Allianz Versicherung|HUK-COBURG|AOK Krankenkasse" "$f" | head -1; done | sort | tr '\n' '|')"
[ "$GOT" = "Allianz Versicherung|HUK-COBURG|" ] || fail "the two programs read: $GOT"
pass
