# Another workstation holds what a command needs: the appointments alone (its start packs and
# indexes them) longer than they are waited for; the case table open there while Alt+F12 needs it
# alone. Nobody is asked "Weitermachen?" (whose No ended the program): the command says which table
# is held and what it did not do, and the program goes on; let go, the same command works.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
network_operation

bg_play A <<P
focus cStringN
type 4711
press Neu
focus name
type Mustermann
wait $SIG/term_held
answer OK
press Termine
wait $SIG/term_free
press Termine
dump
key Esc
focus name
dump
P
reach A term_held
hold "${DATA}term.dbf" ex
go term_held
reach A term_free
kill "$HELD"; wait "$HELD" 2>/dev/null || true
go term_free
bg_end A
expect_rc 0
expect_no_text "Weitermachen?"
expect_text "Die Tabelle term.dbf ist an einem anderen Arbeitsplatz gesperrt."
expect_text "Die Termine werden nicht geöffnet."
expect_line "@dialog Eingabe/Änderung von Terminen"
expect_text "Mustermann"

hold "${DATA}best.dbf" sh
play <<'P'
answer Yes
answer OK
key Alt+F12
focus cStringN
type 4712
press Neu
dump
P
kill "$HELD"; wait "$HELD" 2>/dev/null || true
expect_rc 0
expect_no_text "Weitermachen?"
expect_text "Die Tabelle best.dbf ist an einem anderen Arbeitsplatz geöffnet."
expect_text "Die Summen wurden nicht erzeugt."
expect_in_table best 4712

# The series editor while the other workstation's start holds serie alone; the cash book's
# standard texts saved while another program has their table open: said, the typing kept, saved
# once it is let go.
bg_play A <<P
key Alt+R
wait $SIG/serie_held
answer OK
press Artikel-Serien
wait $SIG/serie_free
press Kasse
key Enter
press Standardtexte
press Neu
type 20
key Tab
type Kerzen
key Tab
type 15
wait $SIG/texts_held
answer OK
key F10
wait $SIG/texts_free
key F10
dump
P
reach A serie_held
hold "${DATA}serie.dbf" ex
go serie_held
reach A serie_free
kill "$HELD"; wait "$HELD" 2>/dev/null || true
go serie_free
reach A texts_held
hold "${DATA}kbtext.dbf" sh
go texts_held
reach A texts_free
kill "$HELD"; wait "$HELD" 2>/dev/null || true
go texts_free
bg_end A
expect_rc 0
expect_no_text "Weitermachen?"
expect_text "Die Tabelle serie.dbf ist an einem anderen Arbeitsplatz gesperrt."
expect_text "Die Tabelle kbtext.dbf ist an einem anderen Arbeitsplatz geöffnet (Kasse)"
expect_in_table kbtext "Kerzen"
pass
