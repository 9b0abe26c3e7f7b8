# Without a case in the case window (a new installation), "Policen" and the address book's "Brief"
# only sound the tone: no policy dialog opens, nothing is stored under order 0, no letter is written.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/insurance_fixture.bash"
new_installation
insurance_addresses
play <<'P'
key Alt+G
press Policen
dump
press Adressbuch
press Brief
key Esc
dump
P
expect_no_text "Versicherungsanschreiben"
expect_no_text "Textblock"
expect_rc 0
[ -z "$(ls "$INST/briefe" 2>/dev/null)" ] || fail "a letter was written without a case: $(ls "$INST/briefe")"
[ -z "$(ls "$DATA" | grep -i '^v_')" ] || fail "a policy work table was left: $(ls "$DATA" | grep -i '^v_')"
VV="$(dump vv)"
! grep -qE '^ *[0-9]+ *\|' <<<"$VV" || { OUT="$VV"; fail "vv holds a record"; }
pass
