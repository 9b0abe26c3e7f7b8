# The policies of an order from the case window: Alt+G, "Policen", a new row filled from the address
# book by its key, a paid amount, the row's letter printed with Alt+G, Esc with Yes; the case window
# shows the new sums and vv holds the row.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
# Fixture case and address (not the behaviour under test).
"$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "vers", , .F.)' 'OrdListAdd("xverskz")' \
  'DbAppend()' 'FieldPut(1, "ALL")' 'FieldPut(2, "Allianz Versicherung")' 'FieldPut(5, "80331 München")' \
  'DbCloseArea()' 'DbUseArea(.T., , "best", , .F.)' 'OrdListAdd("xauftrnr")' \
  'DbAppend()' 'FieldPut(FieldPos("auftrnr"), 123)' 'FieldPut(FieldPos("name"), "Muster")' \
  'FieldPut(FieldPos("rechsumeu"), 500)' 'DbCloseArea()' >/dev/null
play <<'P'
key Alt+G
press Policen
dump
press Neu
focus verskz
type ALL
key Enter
dump
focus &b_b_g
type 120
key Tab
# Alt+G: the letter for this row through the preview into a PDF; the keyboard is back afterwards.
choose policy.pdf
key Alt+G
key F10
answer OK
answer Yes
key Esc
dump
answer Yes
key F10
P
expect_rc 0
expect_text "@dialog Versicherungsanschreiben zu Auftrag    123 / Verstorbener: Muster"
expect_line "name1=Allianz Versicherung"
# The new row's key is no insurer of the row yet: no "ersetzen/anhängen" question.
expect_no_text "@box Versicherungseintrag"
expect_text "@box Drucken | Gedruckt in die PDF-Datei: policy.pdf -> OK"
expect_text "@box Programm VERSICHERUNG beenden. | Änderungen speichern? -> Yes"
expect_in_table vv "Allianz Versicherung"
expect_in_table best "120.00"
[ -f "$INST/policy.pdf" ] || fail "no letter printed with Alt+G"
pdftotext "$INST/policy.pdf" - | grep -qF "Allianz Versicherung" || fail "the letter does not name the insurer"
pass
