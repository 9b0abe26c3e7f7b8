# The monthly sums over typed cases: the cases buried in March whose bearer mark is "j" are counted,
# and the commission line is booked on the order shown. No shipped row calls MonatsSumme (an
# installation adds the button), so the play calls it as such a button's program text would.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
script="$E2E_TMP/sums.play"
{
  # number, bearer mark, burial date: three count; April and "n" do not.
  while read -r nr mark date; do
    printf '%s\n' "focus cStringN" "key Home" "key Shift+End" "type $nr" "press Neu" "focus name" "type Fall$nr" "key Alt+B" \
      "focus traeger" "type $mark" "focus beerd_dat" "type $date" "key Alt+V"
  done <<'C'
4711 j 03032024
4712 J 31032024
4713 j 01032024
4714 j 01042024
4715 n 15032024
C
  printf '%s\n' 'eval oBest:MonatsSumme("1","01.03.2024","31.03.2024","",50)' "answer Yes" "key F10"
} >"$script"
play <"$script"
expect_rc 0
expect_line "= 3"
d="$(dump auftr)"
grep -q "Trägerprovision vom 01.03.2024 - 31.03.2024" <<<"$d" || { OUT="$d"; fail "no commission line"; }
# 3 x 50, and the full VAT rate of the new installation (19 %).
grep "Trägerprovision" <<<"$d" | grep -q "178.50" || { OUT="$d"; fail "the commission is not 178.50"; }
grep "Trägerprovision" <<<"$d" | grep -q "4715" || { OUT="$d"; fail "the line is not the shown order's"; }
pass
