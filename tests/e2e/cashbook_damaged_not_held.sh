# The cash book's tables replaced by another program's text, one program only: "Kasse" tells the
# table damaged, naming it, and never that another workstation holds the cash book; the table stays
# byte for byte, and every further press says the same. (An emptied one is asked about and leaves
# a cash book that opens: damaged_emptied_tables.sh.)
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
answer Abbrechen
press Kasse
dump
answer Abbrechen
press Kasse
dump
key F10
answer Yes
P
  expect_no_text "anderen Arbeitsplatz"
  [ "$RC" -ne 135 ] && [ "$RC" -ne 124 ] || fail "$row: the program did not end in order"
  [ "$(grep -c "^@box Fehler | Die Tabelle $1 ist beschädigt." <<<"$OUT")" = 2 ] || fail "$row: the damage not told at each press"
  expect_text "@box Programm sofort beenden."
  [ "$(sum "$1")" = "$before" ] || fail "$row: $1 was changed"
done
pass
