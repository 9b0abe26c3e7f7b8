# The cash book's write-back killed at each of its file operations: a month of five bookings opened
# from the case window ("Kasse"), its first row deleted with Ctrl+Del, F10. After the restart the
# month holds all five bookings or the four others, each once.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/killtable.bash"
new_installation
ISO=$(date +%Y%m)
# Fixture: this month's bookings (day, text, field, amount), as the cash book stored them.
booking() { echo "DbAppend(), FieldPut(FieldPos('datum'),SToD('${ISO}0$1')), FieldPut(FieldPos('tx'),'$2'), FieldPut(FieldPos('${3}eu'),$4), FieldPut(FieldPos('$3'),$4)"; }
OUT="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T.,,"kbbuch",,.F.)' 'OrdListAdd("xkbbuch")' \
  "$(booking 1 Einlage einn 500)" "$(booking 2 Porto ausg 10)" "$(booking 3 Blumen ausg 45.5)" \
  "$(booking 4 Kopien ausg 3)" "$(booking 5 Miete ausg 300)" 'DbCloseArea()' 2>&1)" || fail "seeding the bookings"

KT_TABLES="kbbuch"
kill_table <<P
press Kasse
key Ctrl+Del
key F10
P
pass
