# "Formulare" while another workstation holds the printer codes (drubef): waited for quietly, then
# the question names the table and says what Abbrechen does; Abbrechen goes back to the case
# window, which keeps the case and its typing and takes more; nothing ends.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
bg_play A <<P
focus cStringN
type 4711
press Neu
focus name
type Mustermann
wait $SIG/held
answer Cancel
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
expect_line "@box Tabelle in Gebrauch | Die Tabelle drubef.dbf ist an einem anderen Arbeitsplatz gesperrt. Nochmal versuchen? Abbrechen: es wird nichts geöffnet, zurück zum Fenster. -> Cancel"
expect_no_text "Weitermachen"
expect_line "name=Mustermann"
expect_line "vorname=Erika"
expect_in_table best "Erika"
pass
