# Invoice numbers drawn as a printing sheet draws them (svcli eval --printing) on a new installation
# of OMBRAX.EXE: the preview's lookup shows blanks, printing draws the month's first number once,
# the counter reads the next; the case window shows the number, Alt+F7 clears it, and the next
# print draws the month's second number.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
ym="$(date +%y%m | cut -c2-)"   # year digit and month

# Fixture: one case.
OUT="$("$SVCLI" eval --home "$INST" "DbAppend()" "FieldPut(FieldPos('auftrnr'), 4711)" \
  "FieldPut(FieldPos('name'), 'Krämer')" "DbCommit()" "DbUnlock()" 2>&1)" || fail "seeding the case"

draw() { OUT="$("$SVCLI" eval --home "$INST" --edition OMBRAX.EXE "$@" 2>&1)" || fail "svcli eval $*"; }

draw "DbSeek('  4711')" "'[' + RechnungsNr('0') + ']'"
expect_line "[     ]"
draw --printing "DbSeek('  4711')" "'[' + RechnungsNr('0') + ']'" "'[' + RechnungsNr('0') + ']'" "RechnungsNr('9999')"
expect_line "[${ym}01]"
expect_line "[${ym}01 ]"
expect_line "${ym}02"
draw "DbSeek('  4711')" "'[' + RechnungsNr(' ') + ']'"
expect_line "[${ym}01 ]"
expect_in_table best "${ym}01"

play <<'P'
dump
answer Yes
key Alt+F7
dump
answer Yes
key F10
P
expect_rc 0
expect_line "rechnr=${ym}01"
expect_text "@box Rechnungsnummern löschen? | Abbrechen mit <NEIN> -> Yes"
expect_line "rechnr="

draw --printing "DbSeek('  4711')" "RechnungsNr('0')"
expect_line "${ym}02"
expect_in_table mwstdat "${ym}03"
pass
