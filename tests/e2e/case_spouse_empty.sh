# On an empty table the spouse dialog (Alt+P) takes no typing, as the case window's entries do:
# nothing typed there is silently dropped.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
key Alt+P
focus eh_vname
type Erika
key Tab
dump
key Esc
answer Yes
key F10
P
expect_rc 0
expect_line "@dialog Ehe-Partner :"
expect_line "eh_vname="
expect_no_text "eh_vname=Erika"
pass
