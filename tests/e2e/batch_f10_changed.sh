# F10 in the batch window over a typed amount asks as Esc does; "Abbrechen" keeps the window and
# the amount, "Aufträge übernehmen" stores it, and F10 then closes without a question. Over a
# typed amount answered OK, nothing typed reaches the order.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
batch_fixture

play <<P
key Alt+R
press Stapel Barvorlagen
key Right
key Right
type 12
key F10
answer Cancel
dump
press Aufträge übernehmen
key F10
press Stapel Barvorlagen
key Right
key Right
type 99
key F10
answer OK
key Esc
answer Yes
P
expect_rc 0
[ "$(grep -c '^@box Stapelverarbeitung beenden. | Abbrechen mit ESC -> ' <<<"$OUT")" -eq 2 ] \
  || fail "F10 over the typed amounts did not ask twice, or asked over stored rows"
expect_text "@box Stapelverarbeitung beenden. | Abbrechen mit ESC -> Cancel"
expect_text "@box Stapelverarbeitung beenden. | Abbrechen mit ESC -> OK"
expect_line "@dialog Stapelverarbeitung"
lines="$(dump auftr)"
grep -qE -- "Porto .*\| +12\.00\|" <<<"$lines" || { OUT="$lines"; fail "the amount stored through the command is not in auftr"; }
grep -qE -- "\| +99\.00\|" <<<"$lines" && { OUT="$lines"; fail "the amount dropped by OK reached auftr"; }
expect_in_table best "157.00"
