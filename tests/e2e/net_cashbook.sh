# One cash book at a time over all workstations: while A has "Kasse" open, B's "Kasse" says "Kasse
# wird schon bearbeitet!" and Esc there opens nothing; once A has closed it, B opens it.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
network_operation

bg_play A <<P
press Kasse
dump
wait $SIG/b_done
answer No
key Esc
P
reach A b_done
play <<'P'
press Kasse
dump
key Esc
dump
P
expect_rc 0
expect_line "@label Kasse wird schon bearbeitet!"
grep -q "^@dialog K a s s e n b u c h" <<<"$OUT" && fail "B opened the cash book while A had it open"
go b_done; bg_end A; expect_rc 0
KASSE="$(grep -m1 '^@dialog' <<<"$OUT")"
expect_line "$KASSE"

play <<'P'
press Kasse
dump
answer No
key Esc
P
expect_rc 0
expect_line "$KASSE"
pass
