# A whole journal whose image does not fit its table (2 bytes where a line of auftr.dbf has its
# record length; a record past the table) is carried out nowhere: the start reports it once,
# naming the journal and the table, sets it aside and goes on to the case window with every table;
# rtcli says the same and dumps the table. The lines stay as they were.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/journal_fixture.bash"
new_installation
invoice_fixture
LINES="$(dump auftr)"
JOURNAL="$DATA/save.ws-99-0.svjrn"
said() {
  echo "Die abgebrochene Speicherung save.ws-99-0.svjrn passt nicht zur Tabelle auftr.dbf und wird nicht ausgeführt. Sie wurde als save.ws-99-0.svjrn.unbrauchbar beiseitegelegt. Unverändert bleiben: auftr.dbf."
}
set_aside() {
  [ -z "$(whole_journals)" ] || fail "$1: the journal was left for the next start"
  [ -s "$JOURNAL.unbrauchbar" ] || fail "$1: the journal was not set aside"
  [ "$(dump auftr)" = "$LINES" ] || fail "$1: the lines changed"
  rm "$JOURNAL.unbrauchbar"
}

# Each row: what the image holds (record, length; 0 is the table's record length).
for image in "1 2" "9 0"; do
  # shellcheck disable=SC2086
  plant_journal "$JOURNAL" image auftr.dbf $image
  play <<'P'
answer Abbrechen
dump
P
  expect_rc 0
  expect_line "@box Fehler | $(said) -> Abbrechen"
  [ "$(grep -c '^@box ' <<<"$OUT")" = 1 ] || fail "image $image: reported more than once"
  expect_line "@dialog Sorvanta  -  Bestattungen Ombra  -  Velmingen"
  expect_line "name=Krämer"
  set_aside "image $image"
done

# rtcli meets it first: said on stderr, the table dumped.
plant_journal "$JOURNAL" image auftr.dbf 1 2
OUT="$("$RTCLI" dump --data "$DATA" auftr 2>&1)" || fail "rtcli dump failed"
expect_line "rtcli: $(said)"
expect_text "Urne Kupfer"
[ "$(grep -c 'rtcli:' <<<"$OUT")" = 1 ] || fail "rtcli reported it more than once"
set_aside "rtcli"
pass
