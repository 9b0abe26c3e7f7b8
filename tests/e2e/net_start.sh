# A second workstation starts while the first waits in the invoice window. Local operation keeps
# the exclusive start: the second start says that the program runs already and asks whether to try
# again, saying that No ends it (nothing has been typed there); No ends it. In network operation it starts without a question, and the first workstation's
# invoice work table is not erased.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
seed_case 4711 Krämer

bg_play A <<P
wait $SIG/b_done
P
reach A b_done
play <<'P'
answer No
P
expect_rc 0
expect_line "@box Datensatz ist schon gesperrt | Das Programm läuft schon (an diesem oder einem anderen Platz): im Einzelplatzbetrieb arbeitet nur ein Programm mit den Daten. Nochmal versuchen? Nein beendet das Programm; eingegeben wurde noch nichts. -> No"
expect_no_text "@dialog"
go b_done; bg_end A; expect_rc 0

network_operation
rm -f "$SIG"/*
bg_play A <<P
key Alt+R
press Rechnung erstellen
answer No
dump
wait $SIG/b_done
answer No
key Esc
P
reach A b_done
ls "$DATA" | grep -qix 'r_004711.dbf' || fail "no invoice work table while A is in the invoice window"
play <<'P'
dump
P
expect_rc 0
expect_no_text "gesperrt"
expect_line "@dialog Sorvanta  -  Bestattungen Ombra  -  Velmingen"
ls "$DATA" | grep -qix 'r_004711.dbf' || fail "the second start erased the invoice work table of the first"
go b_done; bg_end A; expect_rc 0
expect_line "@dialog Rechnung"
pass
