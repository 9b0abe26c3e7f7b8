# A way out of a window whose typed field is written into the case (F10 in "Auftragskontrolle",
# F10 in the case window) met by a full disk or a write error at each file operation of that
# write: no error dialog and the program goes on, the user is told naming the file, the window
# stays with the typing, and the next F10 stores it.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/write_fault.bash"
source "$(dirname "$0")/damage.bash"
new_installation
seed_case 4711 Mustermann
BEFORE="$E2E_TMP/before"
cp -a "$INST" "$BEFORE"

# The search (lines 1-5), the field typed (6-7), then line 8 opens the window; line 10 is its F10.
start="$SEARCH 4711
press suche Nr."
check() {
  expect_rc 0
  expect_in_table best "0815-4711"
  [ -z "$AT" ] && return
  grep -qE "^@box A C H T U N G ! \| Die (Tabelle best\.dbf|Memodatei best\.dbt) kann nicht geschrieben werden\." <<<"$OUT" ||
    fail "$WHERE: the failure is not told"
  expect_line "$window"
  expect_line "ansp_telp=0815-4711"
}

window="@dialog A U F T R A G S  -  K O N T R O L L E"
cat >"$E2E_TMP/control.txt" <<P
$start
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
each_fault "$E2E_TMP/control.txt" 10 check

# The case window's F10 asks to end the program once the typing is stored; with room the first
# question is answered No.
window="@dialog Sorvanta  -  Bestattungen Ombra  -  Velmingen"
cat >"$E2E_TMP/case.txt" <<P
$start
focus ansp_telp
type 0815-4711
key F10
maybe OK A C H T U N G
maybe Abbrechen Fehler
maybe No sofort beenden
dump
key F10
answer Yes
P
each_fault "$E2E_TMP/case.txt" 8 check
pass
