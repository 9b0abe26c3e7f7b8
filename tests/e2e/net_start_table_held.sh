# A start in network operation meeting a table that another workstation holds alone for longer than
# the start waits quietly (its indexes being rebuilt there): the question names the table and the
# other workstation, not a locked record; Yes waits again and the start goes on once it is free,
# No ends the program in order with nothing written.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
seed_case 4711 Krämer
network_operation
QUESTION="@box Tabelle gesperrt | Die Tabelle best.dbf ist an einem anderen Arbeitsplatz gesperrt (dort werden vielleicht ihre Indexe neu aufgebaut). Nochmal versuchen? Nein beendet das Programm; eingegeben wurde noch nichts."

# started ANSWER [LINE]: B starts while best.dbf is held, answers the question with ANSWER, then
# plays LINE; the hold ends once B has asked.
started() {
  hold "${DATA}best.dbf" ex
  bg_play B <<<"answer $1${2:+$'\n'$2}"
  local limit=$((SECONDS + E2E_PLAY_TIMEOUT))
  until [ -s "$E2E_TMP/B.beat" ]; do
    [ "$SECONDS" -lt "$limit" ] || fail "B did not ask while best.dbf was held"
    sleep 0.1
  done
  kill "$HELD"; wait "$HELD" 2>/dev/null || true
  bg_end B
  expect_rc 0
  expect_line "$QUESTION -> $1"
  expect_no_text "Weitermachen?"
}

before="$(md5sum "${DATA}best.dbf")"
started No
expect_no_text "@dialog"
[ "$(md5sum "${DATA}best.dbf")" = "$before" ] || fail "the start ended with No wrote into best.dbf"

started Yes dump
expect_line "@dialog Sorvanta  -  Bestattungen Ombra  -  Velmingen"
pass
