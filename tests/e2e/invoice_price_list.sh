# The price list follows the case's own address: case 4712's address is of group "R" and is priced
# from the second list; case 4711 names no address and, invoiced next in the same run, is priced
# from the standard list, not from the address the program stood on last.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/invoice.lib"
new_installation

OUT="$("$SVCLI" eval --home "$INST" \
  "DbAppend()" "FieldPut(FieldPos('auftrnr'), 4711)" "FieldPut(FieldPos('name'), 'Ohne Adresse')" \
  "DbAppend()" "FieldPut(FieldPos('auftrnr'), 4712)" "FieldPut(FieldPos('name'), 'Mit Gruppe')" \
  "FieldPut(FieldPos('gkz'), 'KV1')" "DbCommit()" "DbUnlock()" \
  "vers->(DbAppend(), FieldPut(FieldPos('verskz'),'KV1'), FieldPut(FieldPos('name1'),'Kasse R'), FieldPut(FieldPos('gruppe'),'R'), DbCommit(), DbUnlock())" \
  "art->(DbAppend(), FieldPut(FieldPos('art_lei'),'200'), FieldPut(FieldPos('bez'),'Urne Kupfer'), FieldPut(FieldPos('ausg'),'2'), FieldPut(FieldPos('mwst_schl'),'3'), FieldPut(FieldPos('vk_preiseu'),80.5), FieldPut(FieldPos('vk_pr2eu'),70.25), FieldPut(FieldPos('bestand'),10), DbCommit(), DbUnlock())" 2>&1)" \
  || fail "seeding the cases, the address and the article"
PDF="$E2E_TMP/rechnung.pdf"

play <<P
focus cStringS
type 4712
press suche Nr.
key Alt+R
press Rechnung erstellen
answer No
type 200
key Tab
key F10
focus cStringS
key Home
key Shift+End
type 4711
press suche Nr.
key Alt+R
press Rechnung erstellen
answer No
type 200
key Tab
key Alt+D
choose $PDF
key F10
answer OK
key F10
answer Yes
key F10
P
expect_rc 0
lines="$(dump auftr)"
grep -qE "^1 .*\| +4712\|.*\|Urne Kupfer +\|.*\| +70\.25\|" <<<"$lines" || { OUT="$lines"; fail "4712 not priced from the second list"; }
grep -qE "^2 .*\| +4711\|.*\|Urne Kupfer +\|.*\| +80\.50\|" <<<"$lines" || { OUT="$lines"; fail "4711 not priced from the standard list"; }
pdf_has "$PDF" "Urne Kupfer +80\.50" "Gesamtbetrag +80\.50"
pass
