# An incomplete date in the case window, then Alt+P: the date is refused with a box and stays for
# correction; emptied, Alt+P opens the spouse dialog, which answers keys (it used to spin for ever
# between the two windows); Esc closes it, F10 still ends.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
seed_case 4712 Weber
play <<'P'
focus geb_datum
type 91
answer OK
key Alt+P
key Home
key Ctrl+Y
key Alt+P
type Karl
dump
key Esc
focus name
dump
answer Yes
key F10
P
expect_rc 0
expect_line "@box Datum | Das Datum 91.  . ist unvollständig: es fehlen der Monat und das Jahr. Bitte berichtigen. -> OK"
expect_line "@dialog Ehe-Partner :"
expect_line "eh_anr=Karl"
expect_line "geb_datum=  .  ."
expect_text "@box Programm sofort beenden. | Bestätigen mit J? -> Yes"
pass
