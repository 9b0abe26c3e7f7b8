# Appointments from the case window: on a new installation "Neu" gives a row whose date and text
# are typed and stored, the list shows it, the text search finds it, and "Termine eintragen"
# enters the case's burial date.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
focus cStringN
type 4711
press Neu
focus name
type Mustermann
press Termine
press Neu
type 15032024
key Tab
type Besprechung Meier
press Vor
press Anfang
dump
key Esc
press Termine
type Bespr
key Enter
key Enter
dump
key Esc
key Alt+B
focus b_ort
type Waldfriedhof
focus beerd_dat
type 12032024
focus b_uhr
type 14.00
press Termine eintragen
answer Yes
key F10
P
expect_rc 0
expect_line "@dialog Eingabe/Änderung von Terminen"
expect_line "datum=15.03.2024"
expect_line "tx=Besprechung Meier"
expect_in_table term "Besprechung Meier"
expect_in_table term "Mustermann"
pass
