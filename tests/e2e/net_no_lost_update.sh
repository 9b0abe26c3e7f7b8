# No lost update between two workstations: A types into one field of a record and leaves it; B,
# which has shown the same record since before, then types into another field and saves. Both
# changes are kept: B's write does not put back what it read of A's field. Once for a case, once
# for an article.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
seed_case 4711 Krämer
OUT="$("$SVCLI" eval --home "$INST" "art->(DbAppend(), FieldPut(FieldPos('art_lei'),'100'), FieldPut(FieldPos('bez'),'Sarg Eiche'), FieldPut(FieldPos('vk_preiseu'),1500), DbCommit(), DbUnlock())" 2>&1)" \
  || fail "seeding the article"
network_operation

# both_write OPEN END FIELD_A TEXT_A FIELD_B TEXT_B: OPEN (script lines) shows the record, END
# saves and leaves.
both_write() {
  local open=$1 end=$2
  rm -f "$SIG"/*
  bg_play A <<P
$open
wait $SIG/b_ready
focus $3
type $4
focus $5
wait $SIG/b_done
$end
P
  reach A b_ready
  bg_play B <<P
$open
wait $SIG/a_saved
focus $5
type $6
focus $3
$end
P
  reach B a_saved
  go b_ready; reach A b_done
  go a_saved; bg_end B; expect_rc 0
  go b_done; bg_end A; expect_rc 0
}

both_write "" $'answer Yes\nkey F10' strasse "Hauptstraße 5" vorname Max
expect_in_table best "Hauptstraße 5"
expect_in_table best "Max"
expect_in_table best "Krämer"

both_write $'key Alt+R\npress Artikel/Leistungen' "key F10" bez2 "Eichensarg massiv" konto 8400
expect_in_table art "Eichensarg massiv"
expect_in_table art "8400"
expect_in_table art "1500.00"
pass
