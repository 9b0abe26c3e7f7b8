# "Formulare" while another workstation holds the printer codes (drubef): "Weitermachen?" answered
# No goes back to the case window, which keeps the case and takes typing; nothing ends.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
bg_play A <<P
focus cStringN
type 4711
press Neu
focus name
type Mustermann
wait $SIG/held
answer No
press Formulare
dump
focus vorname
type Erika
key Tab
dump
answer Yes
key F10
P
reach A held
hold "${DATA}drubef.dbf" ex
go held
bg_end A
kill $HELD
rm -f "${DATA}drubef.dbf.held"
expect_rc 0
expect_line "@box Datensatz ist schon gesperrt | Weitermachen? -> No"
expect_line "name=Mustermann"
expect_line "vorname=Erika"
expect_in_table best "Erika"
pass
