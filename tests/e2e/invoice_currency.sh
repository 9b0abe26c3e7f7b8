# The amount heading of the invoice sheets names the currency the amounts are in: "Betrag EUR"
# with the euro primary, "Betrag DM" for both sheets ("Rechnung erstellen", "Rechnung ohne Lager")
# once the settings make DM primary (the line's DM amount is printed then).
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/invoice.lib"
new_installation

OUT="$("$SVCLI" eval --home "$INST" "DbAppend()" "FieldPut(FieldPos('auftrnr'), 4711)" \
  "FieldPut(FieldPos('name'), 'Krämer')" "DbCommit()" "DbUnlock()" \
  "auftr->(DbAppend(), FieldPut(FieldPos('auftrnr'),4711), FieldPut(FieldPos('kennz'),'1'), FieldPut(FieldPos('zeile'),' 1'), FieldPut(FieldPos('zugr_z_st'),'100'), FieldPut(FieldPos('bezeich'),'Sarg Eiche'), FieldPut(FieldPos('mwst_schl'),'3'), FieldPut(FieldPos('betrageu'),1500), FieldPut(FieldPos('betrag'),2933.75), DbCommit(), DbUnlock())" 2>&1)" \
  || fail "seeding the case and its line"

# print BUTTON PDF: the invoice of case 4711 printed, not saved.
print() {
  play <<P
key Alt+R
press $1
key Alt+D
choose $2
key F10
answer OK
key Esc
answer No
answer Yes
key F10
P
  expect_rc 0
}

print "Rechnung erstellen" "$E2E_TMP/eur.pdf"
pdf_has "$E2E_TMP/eur.pdf" "Betrag EUR" "Sarg Eiche +1500\.00"

"$RTCLI" eval --data "$DATA" "DbUseArea(.T.,,\"mwstdat\",,.F.), FieldPut(FieldPos(\"dmeu\"), \"D\"), DbCloseArea()" >/dev/null \
  || fail "DM primary in the settings"
for sheet in "Rechnung erstellen:dm.pdf" "Rechnung ohne Lager:dm_ohne.pdf"; do
  print "${sheet%%:*}" "$E2E_TMP/${sheet#*:}"
  pdf_has "$E2E_TMP/${sheet#*:}" "Betrag DM" "Sarg Eiche +2933\.75" "Gesamtbetrag +2933\.75"
  OUT="$(pdftotext -layout "$E2E_TMP/${sheet#*:}" -)"
  grep -q "EUR" <<<"$OUT" && fail "${sheet%%:*}: DM amounts under a euro heading"
done
pass
