# Copying a case and deleting one on a full disk: the error once, naming the user's table; the
# case window stays on the case, nothing of the copy or the delete is stored, and the next press
# does it whole.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
case_parts_fixture

# untouched WHAT: order 4711 whole, nothing of 5000, the stock after the invoice (9 of 10).
untouched() { case_parts "$1" 4711 123; case_parts "$1" 5000 000; case_stock "$1" 9 1; }
# The copy whole: case 5000, its two policies and three lines, one more unit of each article out.
copied() { case_parts "$1" 5000 123; case_stock "$1" 8 2; }

SORVANTA_FULL_DISK_AT_WRITE=2 play <<P
focus cStringK
type 5000
answer Abbrechen
press Kopieren
dump
P
expect_rc 0
[ "$(grep -c '^@box ' <<<"$OUT")" -eq 1 ] || fail "not the error once"
expect_text "@box Fehler | Die Tabelle best.dbf kann nicht geschrieben werden. Der Datenträger ist voll. -> Abbrechen"
expect_line "auftrnr=  4711"
untouched "after the failed copy"

# Failed, then pressed again in the same window.
SORVANTA_FULL_DISK_AT_WRITE=2 play <<P
focus cStringK
type 5000
answer Abbrechen
press Kopieren
press Kopieren
dump
P
expect_rc 0
[ "$(grep -c '^@box Fehler' <<<"$OUT")" -eq 1 ] || fail "not the error once"
expect_line "@notice Auf neue Auftrag-Nr.:   5000 kopiert."
case_parts "the second press" 4711 123
copied "the second press"

# Order 4711 (the window opens on it) deleted on a full disk, then again.
SORVANTA_FULL_DISK_AT_WRITE=1 play <<P
answer Yes
press Löschen
answer Abbrechen
dump
answer Yes
press Löschen
P
expect_rc 0
[ "$(grep -c '^@box Fehler' <<<"$OUT")" -eq 1 ] || fail "not the error once"
expect_text "@box Fehler | Die Tabelle vv.dbf kann nicht geschrieben werden. Der Datenträger ist voll. -> Abbrechen"
expect_line "auftrnr=  4711"
case_parts "the delete pressed again" 4711 000
case_stock "the delete pressed again" 9 1
[ -z "$(find "$INST" -name '*.svjrn' -size +0)" ] || fail "a journal was left"
pass
