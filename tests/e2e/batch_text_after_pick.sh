# The text the article pick has just put into a line opens marked: what the user types replaces it.
# In the batch, "BAR" typed into a blank row and Enter fill it with "Barauslage"; "Porto neu" typed
# then gives "Porto neu" (not "Porto neue"). In the invoice window, article 100 typed and Enter
# fill "Sarg Eiche"; "Urne" typed and saved gives "Urne".
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/invoice.lib"
new_installation

line() { echo "DbAppend(), FieldPut(FieldPos('auftrnr'),4711), FieldPut(FieldPos('kennz'),'2'), FieldPut(FieldPos('zeile'),'$1'), FieldPut(FieldPos('rn'),' '), FieldPut(FieldPos('zugr_z_st'),'BAR'), FieldPut(FieldPos('bezeich'),'$2'), FieldPut(FieldPos('betrageu'),$3), FieldPut(FieldPos('neu'),'ka')"; }
seed 4711 "Krämer" "auftr->($(line ' 1' Porto 10), DbCommit(), DbUnlock())" \
  "art->($(art BAR Barauslage 2 0), $(art 100 'Sarg Eiche' 1 1500), DbCommit(), DbUnlock())"

play <<P
key Alt+R
press Stapel Barvorlagen
key Down
key Down
type BAR
key Enter
type Porto neu
key Enter
eval 13->(DbGoTo(3), AllTrim(zugr_z_st)+'|'+AllTrim(bezeich))
P
expect_rc 0
expect_line "= BAR|Porto neu"

play <<P
key Alt+R
press Rechnung erstellen
type 100
key Enter
type Urne
key Enter
key F10
answer Yes
key F10
P
expect_rc 0
grep -qE "\|100 +\|Urne +\|" <<<"$(dump auftr)" || { OUT="$(dump auftr)"; fail "the invoice line's text is not Urne"; }
pass
