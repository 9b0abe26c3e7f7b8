# Two workstations on one article: A types a second description line, B, which shows the article
# since before, types the account afterwards and saves with F10. Both changes are kept.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
OUT="$("$SVCLI" eval --home "$INST" "art->(DbAppend(), FieldPut(FieldPos('art_lei'),'100'), FieldPut(FieldPos('bez'),'Sarg Eiche'), FieldPut(FieldPos('vk_preiseu'),1500), DbCommit(), DbUnlock())" 2>&1)" \
  || fail "seeding the article"
network_operation

bg_play A <<P
key Alt+R
press Artikel/Leistungen
wait $SIG/b_ready
focus bez2
type Eichensarg massiv
focus konto
wait $SIG/b_done
key F10
P
reach A b_ready
bg_play B <<P
key Alt+R
press Artikel/Leistungen
wait $SIG/a_saved
focus konto
type 8400
focus bez2
dump
key F10
P
reach B a_saved
go b_ready; reach A b_done
go a_saved; bg_end B; expect_rc 0
go b_done; bg_end A; expect_rc 0
expect_in_table art "Eichensarg massiv"
expect_in_table art "8400"
expect_in_table art "1500.00"
pass
