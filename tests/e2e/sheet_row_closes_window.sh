# A sheet row's program text runs while the window that prints the sheet waits in its own loop
# under the print (the invoice, the policies: a record editor): whatever it does to that window,
# the window is never taken away under its loop with the typing. A close posted to it (taken by
# the print's preview, which it ends) reaches the window's own close once the print is done, as a
# close posted to it by anyone does; a close sent to it, its close and its destroy do nothing (no
# close is taken as the user's, which stores): the window stays and the user's F10 stores. In
# each the value typed before the print is stored.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/invoice.lib"
source "$(dirname "${E2E_LIB:-$0}")/insurance_fixture.bash"

PDF="$E2E_TMP/druck.pdf"
CASES="Sorvanta  -  Bestattungen Ombra  -  Velmingen"

# Per window: the fixture, the sheet it prints (its place in the editor's pick list, whose first
# row runs the text), how the row reaches the window, the keys that type into it and print (up to
# the preview), its title, and whether the typed value is stored.
invoice_fixture() {
  seed 4711 "Krämer" "art->($(art 100 'Sarg Eiche' 1 1500), $(art 200 'Urne Kupfer' 2 80.5), DbCommit(), DbUnlock())"
  two_lines_saved
}
invoice_sheet=6
invoice_ref='SetAppFocus():setParent():setParent()'
invoice_keys="key Alt+R;press Rechnung erstellen;key Down;key Right;key Right;key Right;key Right;type 90;key Alt+D;choose $PDF"
invoice_title="Rechnung"
invoice_stored() { grep -qE "\|Urne Kupfer +\|.*\| +90.00\|" <<<"$(dump auftr)"; }

policies_fixture() { insurance_fixture; insurance_policies; }
policies_sheet=4
policies_ref='oVEDA:setParent()'
policies_keys="key Alt+G;press Policen;focus name2;key Ctrl+Y;type Zweig Nord;choose $PDF;press Drucken"
policies_title="Versicherungsanschreiben zu Auftrag    123 / Verstorbener: Mustermann, Max / Auftraggeber: Mustermann, Erika"
policies_stored() {
  [ "$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "vv", , .F.)' 'DbGoto(1)' \
    "AllTrim(FieldGet(FieldPos('name2')))" 2>&1 | tail -1)" = "Zweig Nord" ]
}

# WINDOW^WHAT^what the row does to the window (W)^the user's keys in the preview^the window shown
# after the print (or CASES)^the user's keys then
while IFS='^' read -r -u 3 window what does preview shown keys; do
  rm -rf "$INST" "$E2E_TMP/home" "$E2E_TMP"/druck*.pdf
  new_installation
  "${window}_fixture"
  sheet="${window}_sheet" ref="${window}_ref" open="${window}_keys" title="${window}_title"
  [ "$shown" = CASES ] && shown="$CASES" || shown="${!title}"
  # The row still prints the firm.
  text="Left(Str(Len({${does//W/${!ref}}})), 0) + cFirma"
  play <<P
press Formulare
press Bearbeiten
$(editor_pick "${!sheet}")
mark browse 1
focus feld
type $text
key F10
key Esc
P
  grep -qF -- "$text" <<<"$("$SVCLI" rows "$DATA" bl_r; "$SVCLI" rows "$DATA" bl_v)" ||
    fail "$window, $what: the sheet row was not saved"
  play <<P
answer OK
$(tr ';' '\n' <<<"${!open}")
$(tr ';' '\n' <<<"$preview")
dump
$(tr ';' '\n' <<<"$keys")
answer No
key F10
P
  expect_rc 0
  expect_line "@dialog $shown"
  "${window}_stored" || fail "$window, $what: the typed value was not stored"
done 3<<'T'
invoice^a close posted to it^PostAppEvent(1048632, 1, , W)^^CASES^
invoice^a close sent to it^W:handleEvent(1048632, 1, NIL)^key F10^window^key F10
invoice^its close^W:close()^key F10^window^key F10
invoice^its destroy^W:destroy()^key F10^window^key F10
policies^a close posted to it^PostAppEvent(1048632, 1, , W)^^CASES^
policies^a close sent to it^W:handleEvent(1048632, 1, NIL)^key F10;key F10^window^key F10
policies^its close^W:close()^key F10;key F10^window^key F10
policies^its destroy^W:destroy()^key F10;key F10^window^key F10
T
pass
