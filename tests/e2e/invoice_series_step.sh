# Ctrl+F6 and Ctrl+F5 in the article-number cell of an invoice line step through the article
# series and fill the line as F6's pick does: the series line's article number, the article's text
# and price, and at the save the article's stock moves. Steps past the series' ends stay on its
# first line.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
new_installation
seed 4711 "Krämer" "art->($(art 100 'Sarg Eiche' 1 1500), $(art 200 'Urne Kupfer' 2 80.5), $(art 300 Kerze 2 12), DbCommit(), DbUnlock())"
OUT="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "serie", , .F.)' \
  "DbAppend(), FieldPut(FieldPos('zeile'),1), FieldPut(FieldPos('art'),'100'), FieldPut(FieldPos('b1'),'Sarg Eiche aus Serie')" \
  "DbAppend(), FieldPut(FieldPos('zeile'),2), FieldPut(FieldPos('art'),'200'), FieldPut(FieldPos('b1'),'Urne aus Serie')" \
  "DbAppend(), FieldPut(FieldPos('zeile'),3), FieldPut(FieldPos('art'),'300'), FieldPut(FieldPos('b1'),'Gebuehr aus Serie')" \
  'DbCloseArea()' 2>&1)" || fail "seeding the series"

# Line 1: Ctrl+F6 (the second series line, 200); line 2: Ctrl+F6 (the series keeps its place:
# 300), then Ctrl+F5 (back to 200).
play <<P
key Alt+R
press Rechnung erstellen
answer No
key Enter
key Ctrl+F6
eval 13->(AllTrim(zugr_z_st)+'|'+AllTrim(bezeich)+'|'+Str(betrageu,8,2))
key Enter
eval 'eins:'+13->(AllTrim(zugr_z_st)+'|'+AllTrim(bezeich)+'|'+Str(betrageu,8,2))+Str(oEdit:nSumme,9,2)
key Enter
key Enter
key Enter
key Enter
key Ctrl+F6
key Ctrl+F5
key Enter
eval 'zwei:'+13->(AllTrim(zugr_z_st)+'|'+AllTrim(bezeich)+'|'+Str(betrageu,8,2))+Str(oEdit:nSumme,9,2)
key F10
answer Yes
key F10
P
expect_rc 0
expect_text "eins:200|Urne Kupfer|   80.50    80.50"
expect_text "zwei:200|Urne Kupfer|   80.50   161.00"
got="$(dump auftr | grep -E '^[0-9]+ ' | grep -v '^[0-9]* \*' || true)"
[ "$(grep -c 'Urne Kupfer' <<<"$got")" -eq 2 ] || { OUT="$got"; fail "the order has not two lines of article 200"; }
grep -qE '^2 +\|200 .*\| +8\| +2\|' <<<"$(dump art)" || { OUT="$(dump art)"; fail "the stock of article 200 did not move by two"; }
pass
