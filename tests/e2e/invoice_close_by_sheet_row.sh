# A sheet row's program text runs while the invoice window's loop waits under the print: whatever
# it does to the window, the window is never taken away under that loop with the typing. A close
# posted to it (taken by the print's preview, which it ends), sent to it or its close reach the
# window's own close once the print is done, as the user's own close of it would; its destroy does
# nothing, the window stays and F10 stores. In each the amount typed before the print is stored.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/invoice.lib"

WINDOW='SetAppFocus():setParent():setParent()'
PDF="$E2E_TMP/rechnung.pdf"

# WHAT^what the row does to the window^the user's keys in the preview^the window shown after the
# print^the user's keys then
while IFS='^' read -r -u 3 what does preview shown keys; do
  rm -rf "$INST" "$E2E_TMP/home" "$PDF"
  new_installation
  seed 4711 "Krämer" "art->($(art 100 'Sarg Eiche' 1 1500), $(art 200 'Urne Kupfer' 2 80.5), DbCommit(), DbUnlock())"
  two_lines_saved
  # The invoice's letterhead row runs the program text and still prints the firm.
  text="Left(Str(Len({$does})), 0) + cFirma"
  play <<P
press Formulare
press Bearbeiten
$(editor_pick 6)
mark browse 1
focus feld
type $text
key F10
key Esc
P
  "$SVCLI" rows "$DATA" bl_r | grep -qF -- "$text" || fail "$what: the sheet row was not saved"
  play <<P
key Alt+R
press Rechnung erstellen
key Down
key Right
key Right
key Right
key Right
type 90
key Alt+D
answer OK
choose $PDF
$(tr ';' '\n' <<<"$preview")
dump
$(tr ';' '\n' <<<"$keys")
answer No
key F10
P
  expect_rc 0
  expect_line "@dialog $shown"
  grep -qE "\|Urne Kupfer +\|.*\| +90.00\|" <<<"$(dump auftr)" || fail "$what: the typed amount was not stored"
done 3<<T
a close posted to it^PostAppEvent(1048632, 1, , $WINDOW)^^Sorvanta  -  Bestattungen Ombra  -  Velmingen^
a close sent to it^$WINDOW:handleEvent(1048632, 1, NIL)^key F10^Sorvanta  -  Bestattungen Ombra  -  Velmingen^
its close^$WINDOW:close()^key F10^Sorvanta  -  Bestattungen Ombra  -  Velmingen^
its destroy^$WINDOW:destroy()^key F10^Rechnung^key F10
T
pass
