# Copying a case on a full disk that stays full while the copy is taken back out (an index key or
# a memo needs room): the window says the copy failed, so no start may complete it afterwards, and
# the next press writes it once.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
case_parts_fixture
SNAP="$E2E_TMP/snap"
cp -a "$DATA" "$SNAP"

untouched() { case_parts "$1" 4711 123; case_parts "$1" 5000 000; case_stock "$1" 9 1; }
copied_once() { case_parts "$1" 4711 123; case_parts "$1" 5000 123; case_stock "$1" 8 2; }
journal_left() { [ -n "$(find "$INST" -name '*.svjrn' -size +0)" ]; }
# The next start, as the user makes it: the window opens on order 4711.
restart() {
  play <<P
dump
P
  expect_rc 0
  expect_line "auftrnr=  4711"
  [ -z "$(find "$INST" -name '*.svjrn')" ] || fail "$1: a journal was left after the restart"
}

held=0
for n in $(seq 1 28); do
  # Pressing again once in three sweeps: the retry path is the same at every operation.
  for again in 0 $([ $((n % 3)) = 0 ] && echo 1 || true); do
    what="full from operation $n"; second=""
    if [ $again = 1 ]; then what="$what, pressed again"; second="press Kopieren"; fi
    rm -rf "$DATA"; cp -a "$SNAP" "$DATA"
    SORVANTA_FULL_DISK_AT_WRITE=$n play <<P
focus cStringK
type 5000
answer Abbrechen
press Kopieren
$second
dump
P
    expect_rc 0
    if ! grep -q '^@box Fehler' <<<"$OUT"; then
      copied_once "$what (no error)"
      continue
    fi
    [ "$(grep -c '^@box Fehler' <<<"$OUT")" -eq 1 ] || fail "$what: not the error once"
    if [ $again = 0 ]; then
      expect_line "auftrnr=  4711"
      # Ended with the undo still to do: the journal is there, and the start takes the copy out.
      if journal_left; then held=$((held + 1)); first_held=${first_held:-$n}; fi
      restart "$what"
      untouched "$what, after the restart"
    else
      expect_line "@notice Auf neue Auftrag-Nr.:   5000 kopiert."
      restart "$what"
      copied_once "$what, after the restart"
    fi
  done
done
# The sweep met undos the full disk refused (else it proves nothing here).
[ "$held" -gt 0 ] || fail "no copy ended with its undo refused"

# Killed (kill -9) while the refused undo waits for the next save: the next start takes it out.
rm -rf "$DATA"; cp -a "$SNAP" "$DATA"
SORVANTA_FULL_DISK_AT_WRITE=$first_held bg_play K <<P
focus cStringK
type 5000
answer Abbrechen
press Kopieren
dump
wait $SIG/K-pending
P
kill_held K K-pending
expect_text "@box Fehler | Die Tabelle"
journal_left || fail "killed with the undo pending: no journal"
restart "killed with the undo pending"
untouched "killed with the undo pending, after the restart"
pass
