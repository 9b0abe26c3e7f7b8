# "Kasse" on one workstation while the other books its batch of cash advances ("Kasse je Zeile",
# "Kasse Summe"), released by one signal, twelve rounds each: the cash book opens, the batch books,
# and neither is asked the table access's "Datensatz ist schon gesperrt | Weitermachen?" (whose No
# ends the program) while the other rebuilds the cash book's indexes.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
new_installation
network_operation
ROUNDS=12

# Case N with two cash advances of 10.00 and 20.00, not yet booked.
advances() {
  line() { echo "DbAppend(), FieldPut(FieldPos('auftrnr'),$1), FieldPut(FieldPos('kennz'),'2'), FieldPut(FieldPos('zeile'),'$2'), FieldPut(FieldPos('zugr_z_st'),'BAR'), FieldPut(FieldPos('bezeich'),'Vorlage $1'), FieldPut(FieldPos('betrageu'),$3), FieldPut(FieldPos('neu'),'ka')"; }
  seed "$1" "Kasse$1" "auftr->($(line "$1" ' 1' 10), $(line "$1" ' 2' 20), DbCommit(), DbUnlock(), LastRec())"
}

while IFS='|' read -r row first; do
  for r in $(seq $ROUNDS); do
    n=$((first + r))
    advances "$n"
    # One start after the other: a start packs tables, which the other's opening would meet.
    bg_play B <<P
wait $SIG/go$row$r
boxes $r
press Kasse
dump
P
    reach B "go$row$r"
    bg_play A <<P
focus cStringS
type $n
press suche Nr.
key Alt+R
press Stapel Barvorlagen
wait $SIG/go$row$r
boxes $r
press $row
dump
P
    reach A "go$row$r"
    go "go$row$r"
    bg_end A; OUT_A="$OUT"; expect_rc 0
    bg_end B; OUT_B="$OUT"; expect_rc 0
    OUT="$OUT_A"$'\n'"$OUT_B"
    expect_no_text "Datensatz ist schon gesperrt"
    grep -qxF "@dialog K a s s e n b u c h" <<<"$OUT_B" || { OUT="$OUT_B"; fail "$row round $r: the cash book did not open"; }
    rm -f "${DATA}"kasstemp.dbf
  done
  echo "$row: $ROUNDS rounds"
done <<T
Kasse je Zeile|4800
Kasse Summe|4900
T
pass
