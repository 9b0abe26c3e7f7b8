# F10 in "Auftragskontrolle" met by a full disk or a write error at each file operation of writing
# the typed field into the case: no error dialog, the user is told, the window stays with the
# typing, and the next F10 stores it.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/write_fault.bash"
source "$(dirname "$0")/damage.bash"
new_installation
seed_case 4711 Mustermann
BEFORE="$E2E_TMP/before"
cp -a "$INST" "$BEFORE"

script="$E2E_TMP/f10.txt"
cat >"$script" <<P
$SEARCH 4711
press suche Nr.
key Alt+R
press Auftragskontrolle
focus ansp_telp
type 0815-4711
key F10
maybe OK A C H T U N G
maybe Abbrechen Fehler
dump
key F10
maybe No sofort beenden
P
check() {
  expect_rc 0
  expect_in_table best "0815-4711"
  [ -z "$AT" ] && return
  grep -qE "^@box A C H T U N G ! \| Die (Tabelle best\.dbf|Memodatei best\.dbt) kann nicht geschrieben werden\." <<<"$OUT" ||
    fail "$WHERE: the failure is not told"
  expect_line "@dialog A U F T R A G S  -  K O N T R O L L E"
  expect_line "ansp_telp=0815-4711"
}
each_fault "$script" 10 check
pass
