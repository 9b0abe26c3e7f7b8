# Two workstations press "Neu" in the articles at the same moment and type the same number, each
# passing the number check while neither has stored. The first F10 stores the article; the second
# is refused with a word naming the number and keeps its window and typing, and stores once the
# user types another number. The number is never doubled. The same for an insurer's key.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
network_operation

# same_key NAME TABLE OPEN NEW TAKEN OTHER: both desks open the window (OPEN), each types NEW
# (lines: the key, then its own name as %s); A stores first, then B meets the taken key TAKEN and
# types OTHER (lines) before its next F10.
same_key() {
  local name=$1 table=$2 open=$3 new=$4 taken=$5 other=$6 tag
  local tail=("key F10" "answer OK
key F10
$other
key F10")
  for tag in A B; do
    bg_play $tag <<P
$open
press Neu
$(printf "$new" "Desk $tag")
wait $SIG/${name}_typed
wait $SIG/${name}_store$tag
${tail[$([ $tag = A ] && echo 0 || echo 1)]}
P
    reach $tag "${name}_typed"
  done
  go "${name}_typed"
  reach A "${name}_storeA"; reach B "${name}_storeB"
  go "${name}_storeA"; bg_end A
  expect_rc 0
  expect_no_text "@box"
  go "${name}_storeB"; bg_end B
  expect_rc 0
  expect_line "@box A C H T U N G ! | Der Datensatz wurde nicht gespeichert: Der Wert $taken ist inzwischen vergeben: die Tabelle $table.dbf hat schon einen Datensatz damit. Bitte einen anderen eingeben. Das Eingegebene bleibt im Fenster. -> OK"
}

# A: the article number 100 and its name. B's first F10 is refused; it types 101.
same_key article art "key Alt+R
press Artikel/Leistungen" "type 100\nkey Tab\ntype %s\nkey Tab" 100 "focus art_lei
key Ctrl+Y
type 101
key Tab"
rows="$(dump art | grep -E '^[0-9]+ +\|' || true)"
[ "$(wc -l <<<"$rows")" -eq 2 ] && grep -qE '\|100 +\|Desk A ' <<<"$rows" && grep -qE '\|101 +\|Desk B ' <<<"$rows" \
  || { OUT="$rows"; fail "the articles are not 100 (Desk A) and 101 (Desk B) once each"; }

same_key address vers "key Alt+G
press Adressbuch" "focus verskz\ntype HUK\nfocus name1\ntype %s" HUK "focus verskz
key Ctrl+Y
type HUK2
focus name1"
rows="$(dump vers | grep -E '^[0-9]+ +\|' || true)"
[ "$(wc -l <<<"$rows")" -eq 2 ] && grep -qE '\|HUK +\|Desk A ' <<<"$rows" && grep -qE '\|HUK2 +\|Desk B ' <<<"$rows" \
  || { OUT="$rows"; fail "the addresses are not HUK (Desk A) and HUK2 (Desk B) once each"; }
pass
