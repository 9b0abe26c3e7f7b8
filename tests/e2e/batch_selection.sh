# The batch window's "Auswahl:" as a user types it: an article number over the "k" it starts with
# selects the order's lines of the range from that number ("Auftrag holen": 2500 up to 3499), a
# text selects the lines of that article ("Artikel holen": BAR, not BUCH). Each selection is
# typed over the whole entry, marked from its start.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation

line() { echo "DbAppend(), FieldPut(FieldPos('auftrnr'),4711), FieldPut(FieldPos('kennz'),'$1'), FieldPut(FieldPos('zeile'),'$2'), FieldPut(FieldPos('rn'),' '), FieldPut(FieldPos('zugr_z_st'),'$3'), FieldPut(FieldPos('bezeich'),'$4'), FieldPut(FieldPos('betrageu'),$5), FieldPut(FieldPos('neu'),'$6')"; }
OUT="$("$SVCLI" eval --home "$INST" "DbAppend()" "FieldPut(FieldPos('auftrnr'), 4711)" "FieldPut(FieldPos('name'), 'Amsel')" \
  "DbCommit()" "DbUnlock()" \
  "auftr->($(line 1 ' 1' 100 Sarg 900 '  '), $(line 1 ' 2' 2500 Urne 100 '  '), $(line 1 ' 3' 3499 Kranz 50 '  '), $(line 1 ' 4' 3500 Schleife 30 '  '), $(line 1 ' 5' 2600 Karten 4 '  '), $(line 2 ' 1' BAR Porto 10 ka), $(line 2 ' 2' BAR Kopien 5 ka), $(line 2 ' 3' BUCH Kondolenzbuch 25 '  '), DbCommit(), DbUnlock(), LastRec())" 2>&1)" \
  || fail "seeding the case and its lines"

# The batch's rows with an order, as "article:amount".
rows="eval 13->(DbGoTop(), DbEval({|| cR := cR + AllTrim(zugr_z_st) + ':' + LTrim(Str(betrageu)) + ' '}, {|| auftrnr <> 0}), DbGoTop(), cR)"
play <<P
eval cR := ''
key Alt+R
press Stapel Barvorlagen
focus cArt
key Home
key Shift+End
type 2500
press Auftrag holen
dump
eval cR := ''
$rows
focus cArt
key Home
key Shift+End
type BAR
press Artikel holen
dump
eval cR := ''
$rows
answer OK
key Esc
answer Yes
key F10
P
expect_rc 0
expect_line "cArt=2500"
expect_line "nSumme=      154,00"
expect_line "= 2500:100.00 3499:50.00 2600:4.00 "
expect_line "cArt=BAR"
expect_line "= BAR:5.00 BAR:10.00 "
pass
