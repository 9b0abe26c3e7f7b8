# The description editor over two workstations: while A edits the first screen description, B's
# "Masken" says the screen directory is in use and opens nothing; A's change is saved.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
network_operation

bg_play A <<P
press Formulare
press Masken
press Bearbeiten
dump
focus TEXT
type X
wait $SIG/b_done
key F10
P
reach A b_done
play <<'P'
press Formulare
press Masken
dump
P
expect_rc 0
B="$OUT"
go b_done; bg_end A; expect_rc 0
expect_line "@dialog Eingabe/Änderung von: s_art"
grep -qxF "@dialog Eingabe/Änderung von: s_art" <<<"$B" && { OUT="$B"; fail "B opened the editor while A had it open"; }
OUT="$B"; expect_line "@label s_dir ist z.Zt. in Benutzung (an diesem oder einem anderen Arbeitsplatz)."
expect_in_table s_art "Xrt-Nr.:"
pass
