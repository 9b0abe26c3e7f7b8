# Sourced by the batch booking scripts after new_installation: order 4711 "Krämer" with three cash
# advances (10.00, 20.00, 5.00) and a grouped charge (120.00), not yet booked.
batch_fixture() {
  local line
  line() { echo "DbAppend(), FieldPut(FieldPos('auftrnr'),4711), FieldPut(FieldPos('kennz'),'2'), FieldPut(FieldPos('zeile'),'$1'), FieldPut(FieldPos('rn'),'$2'), FieldPut(FieldPos('zugr_z_st'),'$3'), FieldPut(FieldPos('bezeich'),'$4'), FieldPut(FieldPos('betrageu'),$5), FieldPut(FieldPos('neu'),'$6')"; }
  OUT="$("$SVCLI" eval --home "$INST" "DbAppend()" "FieldPut(FieldPos('auftrnr'), 4711)" "FieldPut(FieldPos('name'), 'Krämer')" \
    "FieldPut(FieldPos('rechbtr0eu'), 155)" "FieldPut(FieldPos('rechsumeu'), 155)" "FieldPut(FieldPos('totaleu'), 155)" \
    "DbCommit()" "DbUnlock()" \
    "auftr->($(line ' 1' ' ' BAR Porto 10 ka), $(line ' 2' ' ' BAR 'Gebühr Standesamt' 20 ka), $(line ' 3' 0 BAR Kopien 5 ka), $(line ' 4' ' ' GRAB Grabgebühr 120 ga), DbCommit(), DbUnlock(), LastRec())" 2>&1)" \
    || fail "seeding the case and its lines"
}
