# A screen's leave step ("k") whose text compiles but fails only when it runs (a division by zero)
# is told when the field is left, naming the description and the row, and the case window goes on
# with what was typed: no error dialog.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
press Formulare
press Masken
press Bearbeiten
press Suchen
key Down
key Enter
press Neu
focus FIELD_TYPE
type k
focus FIELD_POS
type 61
focus FIELD_NAME
type name
focus TEXT
type 1/0
key F10
P
expect_rc 0
"$SVCLI" rows "$DATA" s_best | grep -qF '1/0' || fail "the leave step was not saved"
play <<'P'
focus cStringN
type 4711
press Neu
focus name
type Mustermann
maybe OK Zeile 61
key Tab
type Hans
dump
P
expect_rc 0
expect_no_text "@box Fehler"
expect_line '@box Hinweis | Beschreibung s_best, Zeile 61 (k): Eine Zahl wurde durch null geteilt. Programmtext: 1/0. -> OK'
expect_line "name=Mustermann"
pass
