# A new installation opens the case window; F10 asks, No keeps the window, Yes ends the program.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
answer No
key F10
dump
answer Yes
key F10
P
expect_rc 0
expect_text "@box Programm sofort beenden. | Bestätigen mit J? -> No"
expect_text "@box Programm sofort beenden. | Bestätigen mit J? -> Yes"
expect_line "@dialog Sorvanta  -  Bestattungen Ombra  -  Velmingen"
expect_line "auftrnr=     0"
pass
