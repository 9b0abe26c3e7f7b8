# Copying a case on a full disk that stays full until the copy's save ends: the window says the
# copy failed, the copy is taken back out at once (nothing of a copy needs room to go: its records
# are appended, the articles' stock changed in place), so no start may complete it afterwards, and
# the next press writes it once. (An undo the full disk refuses: SaveUnitTest.AnUndoTheFullDisk….)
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
# An append the full disk refused made no record: no undo is held for it. (One held for the number
# the new record stood on marked another workstation's next record deleted at the next save.)
[ "$held" -eq 0 ] || fail "$held copies ended with an undo held (first from operation $first_held)"
pass
