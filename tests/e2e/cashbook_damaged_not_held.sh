# The cash book's tables replaced by another program's text, one program only: "Kasse" asks about
# the table, naming it, and never says that another workstation holds the cash book. After "Nein"
# the table stays byte for byte and the cash book opens at every press. ("Ja", and the emptied
# tables: damaged_emptied_tables.sh.)
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/damage.bash"
new_installation
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"
for row in "kbtext.dbf text" "kbbuch.dbf text"; do
  set -- $row
  fresh
  damage "$1" "$2"
  before="$(sum "$1")"
  play <<P
answer No
press Kasse
dump
key Esc
maybe No speichern
press Kasse
dump
key Esc
maybe No speichern
key F10
answer Yes
P
  expect_rc 0
  expect_no_text "anderen Arbeitsplatz"
  expect_no_text "@box Fehler"
  [ "$(grep -c "^@box Tabelle beschädigt | Die Tabelle $1 ist beschädigt: die Datei ist keine Tabelle mehr" <<<"$OUT")" = 1 ] ||
    fail "$row: not asked once"
  [ "$(grep -c "^@dialog K a s s e n b u c h" <<<"$OUT")" = 2 ] || fail "$row: the cash book did not open at each press"
  [ "$(sum "$1")" = "$before" ] || fail "$row: $1 was changed"
done
pass
