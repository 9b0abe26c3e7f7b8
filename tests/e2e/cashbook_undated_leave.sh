# A row with a text or an amount but no date cannot be left: whichever way the user tries (arrows,
# pages, Enter or Tab past the last cell, Shift+Tab before the first, keys in the rows with the
# cell closed) the cursor stays in that row and its date cell opens, with what was typed kept; once
# dated, the row is left as usual. An empty row, and one with only a date, are left freely.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
M=$(date +%m.%Y)
ISO=$(date +%Y%m)

# name | the keys that try to leave the row (\n between lines)
CASES=(
  "Down|key Down"
  "Up|key Up"
  "PgDn|key PgDn"
  "Ctrl+PgUp|key Ctrl+PgUp"
  "Enter past the last cell|key Enter\ntype 2\nkey Enter"
  "Tab past the last cell|key Tab\nkey Tab"
  "Down with the cell closed|key Esc\nkey Down"
)
TEXTS=(Porto Blumen Miete Kaffee Porto Blumen Miete)

# Row 1 takes a date alone and row 2 stays empty: both are left with Down. Case i is typed into
# row i + 3 and dated the (i + 4)th; an amount alone goes into the row after them.
{
  printf 'press Kasse\nkey Enter\ntype 03.%s\nkey Down\n' "$M"
  echo "eval \"date alone:\"+Str(RecNo(),3)+\" \"+SetAppFocus():cargo"
  echo "key Down"
  echo "eval \"empty:\"+Str(RecNo(),3)+\" \"+SetAppFocus():cargo"
  for i in "${!CASES[@]}"; do
    name="${CASES[$i]%%|*}" keys="${CASES[$i]#*|}"
    [ "$i" -eq 0 ] || printf 'key Esc\nkey Down\nkey Home\nkey Enter\n'
    printf 'key Enter\nkey Enter\nkey Enter\nkey Enter\ntype %s\nkey Enter\nkey Esc\n' "${TEXTS[$i]}"
    printf '%b\n' "$keys"
    echo "eval \"$name:\"+Str(RecNo(),3)+\" \"+SetAppFocus():cargo"
    printf 'type %02d.%s\nkey Enter\n' $((i + 4)) "$M"
  done
  # An amount without a text, and Shift+Tab from the date cell back to the row above.
  printf 'key Esc\nkey Down\nkey Home\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\ntype 7\n'
  printf 'key Shift+Tab\nkey Shift+Tab\nkey Shift+Tab\nkey Shift+Tab\nkey Shift+Tab\nkey Shift+Tab\n'
  echo "eval \"Shift+Tab:\"+Str(RecNo(),3)+\" \"+SetAppFocus():cargo"
  printf 'type 20.%s\nkey Enter\nkey F10\n' "$M"
} >"$E2E_TMP/leave.txt"
play <"$E2E_TMP/leave.txt"
expect_rc 0
expect_line "= date alone:  2 datum"
expect_line "= empty:  3 datum"
for i in "${!CASES[@]}"; do
  expect_line "= ${CASES[$i]%%|*}:$(printf '%3d' $((i + 3))) datum"
done
expect_line "= Shift+Tab:$(printf '%3d' $((${#CASES[@]} + 3))) datum"

# Each row saved once, with the date typed after the refusal; none without a date.
ROWS="$(dump kbbuch | grep -E '^[0-9]+ +\|')"
for i in "${!CASES[@]}"; do
  grep -qF "|${ISO}$(printf '%02d' $((i + 4)))|   0|      |   |${TEXTS[$i]} " <<<"$ROWS" || { OUT="$ROWS"; fail "${CASES[$i]%%|*}: no ${TEXTS[$i]} on the $((i + 4))th"; }
done
grep -qE "^[0-9]+ +\|${ISO}20\|.*\|     7\.00\|" <<<"$ROWS" || { OUT="$ROWS"; fail "the amount of 7.00 is not on the 20th"; }
[ "$(wc -l <<<"$ROWS")" -eq $((${#CASES[@]} + 2)) ] || { OUT="$ROWS"; fail "not $((${#CASES[@]} + 2)) bookings"; }
! grep -qE '^[0-9]+ +\|        \|' <<<"$ROWS" || { OUT="$ROWS"; fail "a booking without a date"; }
pass
