# A key typed over a row that holds an insurer asks "ersetzen/anhängen". "Nein" (anhängen) puts
# the new insurer into a new row and leaves the typed-over row as it was; "Abbrechen" leaves it
# too. (Seen before: the row kept the old name under the new key.)
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/insurance_fixture.bash"
new_installation
insurance_fixture
insurance_policies
play <<'P'
key Alt+G
press Policen
focus verskz
type ALL
answer Cancel
key Enter
dump
focus verskz
type ALL
answer No
key Enter
key Esc
answer Yes
P
# After "Abbrechen" the row shows what it held.
expect_line "verskz=KRK"
expect_rc 0
expect_text "@box Versicherungseintrag ... | ersetzen: <Ja> / anhängen: <Nein> -> No"
expect_text "@box Versicherungseintrag ... | ersetzen: <Ja> / anhängen: <Nein> -> Cancel"
expect_policies 3
expect_policy 1 KRK "AOK Krankenkasse"
expect_policy 2 HUK HUK-COBURG
expect_policy 3 ALL "Allianz Versicherung"
pass
