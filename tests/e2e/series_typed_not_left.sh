# The series editor: a line's text typed and never left (no Tab, no Enter) is saved by F10, the
# close button and Esc answered "Ja" as a left one is; Esc answered "Nein" drops it, "Abbrechen"
# keeps it in the window for the next F10.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation

# N|KEYS after the typing|SAVED (1 or 0): a new line N of article 400 with the text "Blumen N".
n=0
while IFS='|' read -r n keys saved; do
  play <<P
key Alt+R
press Artikel-Serien
press Neu
type $n
key Tab
type 400
key Tab
type Blumen $n
$(printf '%b' "$keys")
answer Yes
key F10
P
  expect_rc 0
  got="$(dump serie | grep -cE "^[0-9]+ +\| *$n\|400 +\|Blumen $n +\|" || true)"
  [ "$got" -eq "$saved" ] || { OUT="$(dump serie)"; fail "line $n, then '$keys': serie holds it $got times, not $saved"; }
done <<'T'
1|key F10|1
2|answer Yes\nkey Esc|1
3|close|1
4|answer No\nkey Esc|0
5|answer Cancel\nkey Esc\nkey F10|1
T
pass
