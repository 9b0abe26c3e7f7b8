# "Neu" writes the new case as one save. On a full disk: the error once, naming best.dbf; the
# window shows the case the user was on with a readable notice, no blank record is left, and the
# next "Neu" makes the case. Killed (kill -9 at each file operation of the save): after the
# restart best holds the new case whole or not at all, never a blank record without number.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
seed_case 4711 Krämer

NEW=$'focus cStringN\nkey Home\nkey Shift+End\ntype 4712'
# no_blank WHAT: every record of best carries its number.
no_blank() {
  local d; d="$(dump best)"
  ! grep -qE '^[0-9]+ +\*? *\| +\|' <<<"$d" || { OUT="$d"; fail "$1: a case record without number"; }
}

SORVANTA_FULL_DISK_AT_WRITE=1 play <<P
$NEW
answer Abbrechen
press Neu
dump
P
expect_rc 0
[ "$(grep -c '^@box Fehler' <<<"$OUT")" -eq 1 ] || fail "not the error once"
expect_text "@box Fehler | Die Tabelle best.dbf kann nicht geschrieben werden. Der Datenträger ist voll. -> Abbrechen"
expect_line "auftrnr=  4711"
expect_line "name=Krämer"
expect_no_text "@notice *"
grep -qE '^@notice [A-Za-zÄÖÜ]' <<<"$OUT" || fail "no readable notice"
no_blank "the full disk"
! grep -q "4712" <<<"$(dump best)" || { OUT="$(dump best)"; fail "the full disk: 4712 stored"; }

play <<P
$NEW
press Neu
dump
P
expect_rc 0
expect_line "@notice Neue Auftrag-Nr.:   4712 angelegt."
no_blank "after the full disk"

# Killed at each of the first file operations from the save of a new case on (4800 + n for the
# n-th), restarted at once: that case is there whole (with its number) or not at all, once. The
# operations before "Neu" (the start-up) are counted once on a copy.
inst=$INST; INST="$E2E_TMP/counted"; DATA="$INST/daten/"; cp -a "$inst" "$INST"
SORVANTA_COUNT_WRITES="$E2E_TMP/new_ops" play <<P
${NEW/4712/4800}
press Neu
P
expect_rc 0
INST=$inst; DATA="$INST/daten/"
at="$(save_ops "$E2E_TMP/new_ops")"; at=${at#* }
for n in $(seq 1 10); do
  nr=$((4800 + n))
  SORVANTA_FAIL_AFTER_WRITES=$((at + n)) play <<P
${NEW/4712/$nr}
press Neu
P
  [ "$RC" -eq 137 ] || fail "not killed at operation $n"
  play <<P
dump
P
  expect_rc 0
  no_blank "killed at operation $n"
  count="$(dump best | grep -cE "\| +$nr\|" || true)"
  [ "$count" -le 1 ] || fail "killed at operation $n: the case twice"
done
pass
