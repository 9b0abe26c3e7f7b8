# A button's Alt key presses it once. The address pick that Alt+W opens stays open while the user
# pauses (nothing else presses "Adressen wählen" again from behind it, which would run it with the
# address book's work area selected and end in an error box); keys typed then belong to the pick.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
key Alt+W
eval Sleep(40)
dump
key Alt+W
key Tab
eval Sleep(40)
dump
key Esc
dump
answer Yes
key F10
P
expect_rc 0
expect_no_text "@box Fehler"
expect_no_text "gibt es nicht"
[ "$(grep -c '^@dialog Adressen suchen:' <<<"$OUT")" -eq 2 ] || fail "the pick did not stay open: $OUT"
expect_line "@dialog Sorvanta  -  Bestattungen Ombra  -  Velmingen"
[ ! -s "$INST/sorvanta-error.log" ] || fail "error log: $(cat "$INST/sorvanta-error.log")"
pass
