# The spouse dialog from "Ehe-Partner ..." (Alt+P): prefilled from the case, a first name typed,
# Esc stores it. "Auftragg. = Ehep." asks while the client has a relation; No keeps the client,
# Yes makes the spouse the client.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
focus cStringN
type 4711
press Neu
focus anrede
type Herr
focus name
type Mustermann
focus strasse
type Lindenweg 3
key Alt+A
focus ansp_name
type Kind
focus ansp_bez
type Sohn
key Alt+P
dump
focus eh_vname
type Erika
key Esc
answer No
press Auftragg. = Ehep.
dump
answer Yes
press Auftragg. = Ehep.
dump
answer Yes
key F10
P
expect_rc 0
expect_line "@dialog Ehe-Partner :"
expect_line "eh_name=Mustermann"
expect_text "Ist Ansprechpartner = Ehepartner? -> No"
expect_text "Ist Ansprechpartner = Ehepartner? -> Yes"
expect_line "ansp_name=Kind"
expect_line "ansp_vname=Erika"
expect_line "ansp_bez=Ehefrau"
expect_line "ansp_anr=Frau"
expect_in_table best "Erika"
pass
