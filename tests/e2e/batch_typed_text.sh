# Typing into the batch browse: on a blank row the article typed into the first column fills the
# row from the article; a text typed into the second column right after it replaces the article's
# text from its first character, as it does on a row that came from the order.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation

OUT="$("$SVCLI" eval --home "$INST" "DbAppend()" "FieldPut(FieldPos('auftrnr'), 4711)" "FieldPut(FieldPos('name'), 'Amsel')" \
  "DbCommit()" "DbUnlock()" \
  "art->(DbAppend(), FieldPut(FieldPos('art_lei'),'BAR'), FieldPut(FieldPos('bez'),'Barauslage'), DbCommit(), DbUnlock())" \
  "auftr->(DbAppend(), FieldPut(FieldPos('auftrnr'),4711), FieldPut(FieldPos('kennz'),'2'), FieldPut(FieldPos('zeile'),' 1'), FieldPut(FieldPos('zugr_z_st'),'BAR'), FieldPut(FieldPos('bezeich'),'Porto'), FieldPut(FieldPos('betrageu'),10), FieldPut(FieldPos('neu'),'ka'), DbCommit(), DbUnlock(), LastRec())" 2>&1)" \
  || fail "seeding the case, its line and the article"

row="eval 13->(Str(RecNo(),2)+'|'+Trim(zugr_z_st)+'|'+Trim(bezeich)+'|'+Str(auftrnr,6))"
play <<P
key Alt+R
press Stapel Barvorlagen
key Down
type BAR
key Enter
dump
$row
key Right
type Neue Auslage
key Enter
$row
answer OK
key Esc
answer Yes
key F10
P
expect_rc 0
expect_line "=  1|BAR|Briefmarken|  4711"
expect_line "=  2|BAR|Barauslage|  4711"
expect_line "=  2|BAR|Neue Auslage|  4711"
pass
