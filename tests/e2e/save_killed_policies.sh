# The policies' write-back killed at each of its file operations: three policies of an order, the
# first deleted ("Löschen", Yes) in "Policen", Esc and Yes to save. After the restart the policies
# and the case's paid sum are all as before or all as after, no policy twice.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/killtable.bash"
new_installation
# Fixture: case 123 and its three policies, paid 100.00, 200.00 and 300.00.
policy() { echo "DbAppend(), FieldPut(FieldPos('auftrnr'),123), FieldPut(FieldPos('bb'),'$1'), FieldPut(FieldPos('verskz'),'$2'), FieldPut(FieldPos('name1'),'$3'), FieldPut(FieldPos('bez_betreu'),$4), FieldPut(FieldPos('bez_betrag'),$4)"; }
OUT="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "best", , .F.)' 'OrdListAdd("xauftrnr")' 'DbAppend()' \
  'FieldPut(FieldPos("auftrnr"), 123)' 'FieldPut(FieldPos("name"), "Muster")' 'FieldPut(FieldPos("rechsumeu"), 5000)' \
  'DbCloseArea()' 'DbUseArea(.T., , "vv", , .F.)' 'OrdListAdd("xvvauf")' \
  "$(policy 1 KRK 'AOK Krankenkasse' 100)" "$(policy 2 HUK HUK-COBURG 200)" "$(policy 3 ALL 'Allianz Versicherung' 300)" \
  'DbCloseArea()' 2>&1)" || fail "seeding the case and its policies"

KT_TABLES="vv best"
kill_table <<P
key Alt+G
press Policen
answer Yes
press Löschen
answer Yes
key Esc
answer Yes
key F10
P
pass
