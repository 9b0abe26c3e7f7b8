# The address book from the case window: Alt+G, "Adressbuch", a new address with a key typed, a
# name search picked with Enter, Esc; the table holds the new key.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
# Fixture addresses (not the behaviour under test).
"$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "vers", , .F.)' 'OrdListAdd("xverskz")' \
  'DbAppend()' 'FieldPut(1, "ALL")' 'FieldPut(2, "Allianz Versicherung")' 'FieldPut(5, "80331 München")' \
  'DbAppend()' 'FieldPut(1, "HUK")' 'FieldPut(2, "HUK-COBURG")' 'FieldPut(5, "96444 Coburg")' \
  'DbCloseArea()' >/dev/null
play <<'P'
key Alt+G
press Adressbuch
dump
press Neu
focus verskz
type NEU
key Tab
focus cAdrName
type HUK
key Enter
dump
key Enter
dump
key Esc
answer Yes
key F10
P
expect_rc 0
expect_line "@dialog Eingabe/Änderung von Versicherungs-Adressen"
expect_line "verskz=ALL"
expect_line "name1=Allianz Versicherung"
expect_line "@dialog Versicherungsadresse suchen"
expect_line "verskz=HUK"
expect_line "name1=HUK-COBURG"
expect_in_table vers "NEU"
expect_in_table vers "HUK-COBURG"
pass
