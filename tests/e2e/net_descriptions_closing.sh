# Form management closed after a sheet description was saved, while another workstation has the
# sheet directory open: the closing's export of the text sources is refused with the runtime's
# German sentence naming the directory (no work file, no engine text); what the editor saved
# stays, in the table and in its text source.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
network_operation

# A saves bl_b and goes over to the screen directory; B opens form management on the sheet
# directory meanwhile; then A closes.
bg_play A <<P
press Formulare
press Bearbeiten
focus prompt
type X
key F10
press Masken
wait $SIG/b_holds
key Esc
dump
key Esc
P
reach A b_holds
bg_play B <<P
press Formulare
wait $SIG/a_closed
key Esc
P
reach B a_closed
go b_holds; bg_end A; expect_rc 0
expect_line "@label Die Tabelle bl_dir.dbf wird von einem anderen Arbeitsplatz benutzt."
expect_no_text "svtmp"
go a_closed; bg_end B; expect_rc 0
expect_in_table bl_b "Xirma"
grep -qF "Xirma" "${DATA}bl_.toz" || fail "bl_.toz lacks the typed text"
pass
