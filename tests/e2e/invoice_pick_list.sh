# An article number past the last article ("abc") opens the pick list on the last article: Enter
# takes it (500, Trauerfeier, 0.07) and the line is stored with it, never as an empty line.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/invoice.lib"
new_installation

seed 4711 "Krämer" "art->($(art 100 'Sarg Eiche' 1 1500), $(art 400 'Barauslage Standesamt' 1 45.1), $(art 500 'Trauerfeier' 1 0.07), DbCommit(), DbUnlock())"

play <<P
key Alt+R
press Rechnung erstellen
answer No
type abc
key Tab
key Enter
dump
key F10
answer Yes
key F10
P
expect_rc 0
expect_line "nSumme=        0,07"
lines="$(dump auftr)"
grep -qE "^1  \| +4711\|1\| 1\| \|500 +\|Trauerfeier +\|.*\| +0\.07\|" <<<"$lines" || { OUT="$lines"; fail "the line is not article 500"; }
pass
