# The case window shows what its record holds after its own write: A saves a policy paid with
# 100.00 ("Policen", F10) after typing a first name, while B has shown the same case since before.
# B types a name and leaves the field: B's window now shows A's insured sum and balance and A's
# first name, and the record keeps A's sums with B's name (B's write puts back nothing it read).
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/insurance_fixture.bash"
new_installation
insurance_fixture
insurance_policies
network_operation

bg_play B <<P
dump
wait $SIG/a_saved
focus name
key Home
key Shift+End
type Musterfrau
key Tab
dump
focus ansp_name
key Home
key Shift+End
type Schulz
key Tab
P
reach B a_saved
play <<'P'
focus vorname
key Home
key Shift+End
type Moritz
key Tab
key Alt+G
press Policen
focus &b_b_g
key Ctrl+Y
type 100
key Tab
key F10
dump
P
expect_rc 0
# The desk that saved shows its new sums on its own.
expect_line "&v_m=      100,00"
expect_line "&t_l=    4.900,00"
go a_saved; bg_end B; expect_rc 0
expect_no_text "@box"
# B's first dump (shown before A saved), then the one after B's own write.
grep -qxF "&v_m=        0,00" <<<"$(awk '/^@dialog/ { n++ } n == 1' <<<"$OUT")" || fail "B did not show the sums of before at first"
after="$(awk '/^@dialog/ { n++ } n == 2' <<<"$OUT")"
for line in "name=Musterfrau" "vorname=Moritz" "&v_m=      100,00" "&t_l=    4.900,00" "&v_mh=      195,58"; do
  grep -qxF -- "$line" <<<"$after" || fail "after its write B does not show: $line"
done
d="$(dump best)"
grep -qE '\|Moritz +\|Musterfrau +\|.*\|Schulz +\|.*\| +100\.00\| +9583\.57\| +4900\.00\|$' <<<"$d" ||
  { OUT="$d"; fail "best does not hold A's sums and first name with B's names"; }
pass
