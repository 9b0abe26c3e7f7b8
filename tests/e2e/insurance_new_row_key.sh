# A key typed into a new, empty policy row and taken by Enter fills that row from the address book
# at once: the key typed for the search does not make the row "hold an insurer", so there is no
# "ersetzen/anhängen" question, and no key-only row is left behind.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/insurance_fixture.bash"
new_installation
insurance_fixture
play <<'P'
key Alt+G
press Policen
press Neu
type KRK
key Enter
dump
press Neu
type HUK
key Enter
key Esc
answer Yes
P
expect_no_text "Versicherungseintrag"
expect_rc 0
expect_line "name1=AOK Krankenkasse"
expect_line "anl3=1 Rechnung"
# Exactly the two policies, numbered 1 and 2, each with its insurer's name.
expect_policies 2
expect_policy 1 KRK "AOK Krankenkasse"
expect_policy 2 HUK HUK-COBURG
pass
