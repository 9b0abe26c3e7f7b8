# While one workstation has the settings editor open (Formulare, Parameter), another cannot start
# in network operation: its question says that the settings are open elsewhere and whom to ask.
# Once the editor is closed there, the start goes through.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
network_operation
bg_play A <<P
press Formulare
press Parameter
wait $SIG/b_done
close
key Esc
wait $SIG/closed
P
reach A b_done
play <<'P'
answer No
P
expect_rc 0
expect_line "@box Datensatz ist schon gesperrt | Die Einstellungen sind an einem anderen Arbeitsplatz geöffnet (Formulare, Parameter). Bitte dort das Fenster schließen lassen. Nochmal versuchen? Nein beendet das Programm; eingegeben wurde noch nichts. -> No"
expect_no_text "@dialog"
go b_done
reach A closed
play <<'P'
dump
P
expect_rc 0
expect_no_text "gesperrt"
expect_line "@dialog Sorvanta  -  Bestattungen Ombra  -  Velmingen"
go closed; bg_end A; expect_rc 0
pass
