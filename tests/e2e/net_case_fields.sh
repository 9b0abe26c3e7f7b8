# Two workstations on one case: A types the street and B, which shows the case since before,
# types the first name afterwards. Both changes are kept: B's write does not put back the empty
# street it read.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
seed_case 4711 Krämer
network_operation

bg_play A <<P
wait $SIG/b_ready
focus strasse
type Hauptstraße 5
focus vorname
wait $SIG/b_done
answer Yes
key F10
P
reach A b_ready
bg_play B <<P
wait $SIG/a_saved
focus vorname
type Max
focus strasse
answer Yes
key F10
P
reach B a_saved
go b_ready; reach A b_done
go a_saved; bg_end B; expect_rc 0
go b_done; bg_end A; expect_rc 0
expect_in_table best "Hauptstraße 5"
expect_in_table best "Max"
pass
