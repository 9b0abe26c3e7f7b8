# The invoice work table marks an order's invoice as in use on every workstation: while A is in the
# invoice window of order 4711, B's "Rechnung erstellen" for it says "Rechnung wird schon
# bearbeitet!", and Esc there opens nothing; once A has left, B gets the invoice window.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
seed_case 4711 Krämer
network_operation

bg_play A <<P
key Alt+R
press Rechnung erstellen
answer No
wait $SIG/b_done
answer No
key Esc
P
reach A b_done
play <<'P'
key Alt+R
press Rechnung erstellen
dump
key Esc
dump
P
expect_rc 0
expect_line "@dialog A C H T U N G !"
expect_line "@label Rechnung wird schon bearbeitet!"
expect_no_line "@dialog Rechnung"
go b_done; bg_end A; expect_rc 0

play <<'P'
key Alt+R
press Rechnung erstellen
answer No
dump
answer No
key Esc
P
expect_rc 0
expect_line "@dialog Rechnung"
pass
