# After the period buttons ("< zurück", "> vor", "Monat") the keys go to the rows: Enter opens the
# first row's date cell and the typed row is saved.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
M=$(date +%m.%Y)
ISO=$(date +%Y%m)
play <<P
press Kasse
press < zurück
press > vor
press Monat
key Enter
type 07.$M
key Enter
key Enter
key Enter
key Enter
type Blumen
key Enter
key Esc
type 9
key Enter
key F10
P
expect_rc 0
expect_in_table kbbuch "${ISO}07|   0|      |   |Blumen"
pass
