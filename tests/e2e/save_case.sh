# Copying a case and deleting one on a full disk: the error once, naming the user's table; the
# case window stays on the case, nothing of the copy or the delete is stored, and the next press
# does it whole.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
case_parts_fixture

# rows TABLE NUMBER: the table's records of the order that are not deleted.
rows() { dump "$1" | grep -cE "^[0-9]+ +\| +$2\|" || true; }
# untouched WHAT: order 4711 whole, nothing of 5000, the stock after the invoice (9 of 10).
untouched() {
  [ "$(rows best 4711)$(rows vv 4711)$(rows auftr 4711)" = 123 ] || { OUT="$(dump best; dump vv; dump auftr)"; fail "$1: order 4711 is not whole"; }
  [ "$(rows best 5000)$(rows vv 5000)$(rows auftr 5000)" = 000 ] || { OUT="$(dump best; dump vv; dump auftr)"; fail "$1: a part of the copy is stored"; }
  [ "$(dump art | grep -cE '\| +9\| +1\|')" -eq 3 ] || { OUT="$(dump art)"; fail "$1: the stock moved"; }
}

# The copy whole: case 5000, its two policies and three lines, one more unit of each article out.
copied() {
  [ "$(rows best 5000)$(rows vv 5000)$(rows auftr 5000)" = 123 ] || { OUT="$(dump best; dump vv; dump auftr)"; fail "$1: the copy is not whole"; }
  [ "$(dump art | grep -cE '\| +8\| +2\|')" -eq 3 ] || { OUT="$(dump art)"; fail "$1: the stock of the copy"; }
}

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
[ "$(rows best 4711)$(rows vv 4711)$(rows auftr 4711)" = 123 ] || fail "order 4711 is not whole"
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
[ "$(rows best 4711)$(rows vv 4711)$(rows auftr 4711)" = 000 ] || { OUT="$(dump best; dump vv; dump auftr)"; fail "order 4711 is not deleted whole"; }
[ "$(dump art | grep -cE '\| +9\| +1\|')" -eq 3 ] || { OUT="$(dump art)"; fail "the stock of the deleted order is not back"; }
[ -z "$(find "$INST" -name '*.svjrn' -size +0)" ] || fail "a journal was left"
pass
