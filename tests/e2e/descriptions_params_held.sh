# "Parameter" in form management while another workstation holds the settings table (mwstdat):
# one question that says the settings are open at another workstation and what Abbrechen does;
# Abbrechen goes back to form management with nothing read again; the program goes on (Esc back to
# the case window) and ends only when the user asks.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
bg_play A <<P
press Formulare
wait $SIG/held
answer Cancel
press Parameter
dump
key Esc
wait $SIG/free
eval "still here"
answer Yes
key F10
P
reach A held
hold "${DATA}mwstdat.dbf" ex
go held
reach A free
kill $HELD
rm -f "${DATA}mwstdat.dbf.held"
go free
bg_end A
expect_rc 0
[ "$(grep -cxF '@box Tabelle in Gebrauch | Die Einstellungen sind an einem anderen Arbeitsplatz geöffnet (Formulare, Parameter). Bitte dort das Fenster schließen lassen. Nochmal versuchen? Abbrechen: es wird nichts geöffnet, zurück zum Fenster. -> Cancel' <<<"$OUT")" -eq 1 ] \
  || fail "not one question"
expect_line "@dialog F O R M U L A R - Verwaltung und P A R A M E T E R - Einstellung"
expect_line "= still here"
pass
