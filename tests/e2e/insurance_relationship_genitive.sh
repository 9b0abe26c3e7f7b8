# The relationship wording a sheet text gets from DerDes: the client's relationship typed into the
# case ("Tochter"), the deceased's word in the genitive is "Vaters" for a father and "Mutter" for a
# mother (the salutation typed over), never "Vateres" or "Mutteres". No shipped sheet calls DerDes
# yet; eval reads what a sheet text would print.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/insurance_fixture.bash"
new_installation
insurance_fixture
play <<'P'
key Alt+A
focus ansp_bez
type Tochter
key Tab
eval (cV2 := "", cIhr := "", DerDes(1->ansp_bez, @cV2, @cIhr)) + "|" + cV2 + "|" + cIhr
key Alt+V
focus anrede
type Frau
key Tab
eval (cV2 := "", cIhr := "", DerDes(1->ansp_bez, @cV2, @cIhr)) + "|" + cV2 + "|" + cIhr
P
expect_rc 0
expect_line "= der Tochter|Vaters|Ihres"
expect_line "= der Tochter|Mutter|Ihres"
pass
