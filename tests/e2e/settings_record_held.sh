# "Parameter" on two workstations, a different field typed on each, both closed with F10 while
# the settings record is held elsewhere a moment: each waits for it and stores its field. Held
# for longer, the window says so and stays with the typing; F10 once it is free stores it.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
network_operation

settings() { "$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "mwstdat", , .T.)' "AllTrim(FieldGet(FieldPos('$1')))" 2>&1 | tail -1; }

# desk FIELD TEXT [MASKEN [AFTER]]: the settings open (from "Masken" with MASKEN), TEXT typed at the
# end of FIELD, held before F10. With AFTER, "Formulare" waits for that sign: form management takes
# its sheet directory alone until the other desk has switched to "Masken".
desk() {
  cat <<P
maybe Yes Nochmal versuchen? Nein beendet
${4:+wait $SIG/$4}
press Formulare
${3:+press Masken}
press Parameter
focus $1
key End
type  $2
wait $SIG/go
key F10
wait $SIG/done
P
}

bg_play A < <(desk FIRMA2 Nord masken)
bg_play B < <(desk STADT Süd "" a_in)
reach A go
go a_in
reach B go
hold_record mwstdat.dbf 1
go go
# The other workstation writes the record for a moment.
sleep 2
kill "$HELD"
reach A done
reach B done
go done
bg_end A
expect_rc 0
expect_no_text "gesperrt"
bg_end B
expect_rc 0
expect_no_text "gesperrt"
[ "$(settings FIRMA2)" = "Velmingen Nord" ] || fail "the field typed on one desk was not stored: $(settings FIRMA2)"
[ "$(settings STADT)" = "Velmingen Süd" ] || fail "the field typed on the other desk was not stored: $(settings STADT)"

# Held on: the word, the window stays; F10 again once the record is free stores the field.
bg_play A <<P
press Formulare
press Parameter
focus FIRMA1
key End
type  GmbH
wait $SIG/go2
answer OK
key F10
dump
wait $SIG/free
key F10
wait $SIG/done2
P
reach A go2
hold_record mwstdat.dbf 1
go go2
reach A free
kill "$HELD"
go free
reach A done2
go done2
bg_end A
expect_rc 0
expect_line "@box A C H T U N G ! | Der Datensatz ist an einem anderen Arbeitsplatz gesperrt. Die Eingaben sind nicht gespeichert; bitte gleich noch einmal versuchen. -> OK"
expect_line "FIRMA1=Bestattungen Ombra GmbH"
[ "$(settings FIRMA1)" = "Bestattungen Ombra GmbH" ] || fail "the field typed while the record was held was not stored: $(settings FIRMA1)"
pass
