# Sourced after lib.sh by the scripts of the save paths: the states before each save, made as a
# user (or another program) would (not the behaviour under test); the invoice's needs invoice.lib.

# kill_held TAG NAME: program TAG (bg_play) killed with kill -9 once it waits at its line
# `wait $SIG/NAME`, as a power cut or a killed session ends it.
kill_held() {
  local p
  reach "$1" "$2"
  p="$(pgrep -P "${_bg_pid[$1]}" -x ombrax)" || fail "no program under ${_bg_pid[$1]}"
  kill -9 "$p"
  bg_end "$1"
  expect_rc 137
}

# Order 4711 "Krämer" with three articles (10 in stock each); its invoice of articles 100, 200 and
# 300 typed and saved from the case window.
invoice_fixture() {
  seed 4711 Krämer "art->($(art 100 'Sarg Eiche' 1 1500), $(art 200 'Urne Kupfer' 2 80.5), $(art 300 Kerze 2 12), DbCommit(), DbUnlock(), LastRec())"
  play <<P
key Alt+R
press Rechnung erstellen
answer No
type 100
key Tab
key Enter
key Enter
key Enter
key Enter
type 200
key Tab
key Enter
key Enter
key Enter
key Enter
type 300
key Tab
key F10
answer Yes
key F10
P
  expect_rc 0
}

# This month's cash book: an income of 500.00 on the 1st and four expenses on the 2nd to 5th.
cashbook_fixture() {
  ISO=$(date +%Y%m)
  booking() { echo "DbAppend(), FieldPut(FieldPos('datum'),SToD('${ISO}0$1')), FieldPut(FieldPos('tx'),'$2'), FieldPut(FieldPos('${3}eu'),$4), FieldPut(FieldPos('$3'),$4)"; }
  OUT="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T.,,"kbbuch",,.F.)' 'OrdListAdd("xkbbuch")' \
    "$(booking 1 Einlage einn 500)" "$(booking 2 Porto ausg 10)" "$(booking 3 Blumen ausg 45.5)" \
    "$(booking 4 Kopien ausg 3)" "$(booking 5 Miete ausg 300)" 'DbCloseArea()' 2>&1)" || fail "seeding the bookings"
}

# Case 123 "Muster" and its three policies, paid 100.00, 200.00 and 300.00.
policies_fixture() {
  policy() { echo "DbAppend(), FieldPut(FieldPos('auftrnr'),123), FieldPut(FieldPos('bb'),'$1'), FieldPut(FieldPos('verskz'),'$2'), FieldPut(FieldPos('name1'),'$3'), FieldPut(FieldPos('bez_betreu'),$4), FieldPut(FieldPos('bez_betrag'),$4)"; }
  OUT="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "best", , .F.)' 'OrdListAdd("xauftrnr")' 'DbAppend()' \
    'FieldPut(FieldPos("auftrnr"), 123)' 'FieldPut(FieldPos("name"), "Muster")' 'FieldPut(FieldPos("rechsumeu"), 5000)' \
    'DbCloseArea()' 'DbUseArea(.T., , "vv", , .F.)' 'OrdListAdd("xvvauf")' \
    "$(policy 1 KRK 'AOK Krankenkasse' 100)" "$(policy 2 HUK HUK-COBURG 200)" "$(policy 3 ALL 'Allianz Versicherung' 300)" \
    'DbCloseArea()' 2>&1)" || fail "seeding the case and its policies"
}

# Order 4711 "Krämer" with three cash advances (10.00, 20.00, 5.00) and a grouped charge (120.00),
# not yet booked.
batch_fixture() {
  line() { echo "DbAppend(), FieldPut(FieldPos('auftrnr'),4711), FieldPut(FieldPos('kennz'),'2'), FieldPut(FieldPos('zeile'),'$1'), FieldPut(FieldPos('rn'),'$2'), FieldPut(FieldPos('zugr_z_st'),'$3'), FieldPut(FieldPos('bezeich'),'$4'), FieldPut(FieldPos('betrageu'),$5), FieldPut(FieldPos('neu'),'$6')"; }
  OUT="$("$SVCLI" eval --home "$INST" "DbAppend()" "FieldPut(FieldPos('auftrnr'), 4711)" "FieldPut(FieldPos('name'), 'Krämer')" \
    "FieldPut(FieldPos('rechbtr0eu'), 155)" "FieldPut(FieldPos('rechsumeu'), 155)" "FieldPut(FieldPos('totaleu'), 155)" \
    "DbCommit()" "DbUnlock()" \
    "auftr->($(line ' 1' ' ' BAR Porto 10 ka), $(line ' 2' ' ' BAR 'Gebühr Standesamt' 20 ka), $(line ' 3' 0 BAR Kopien 5 ka), $(line ' 4' ' ' GRAB Grabgebühr 120 ga), DbCommit(), DbUnlock(), LastRec())" 2>&1)" \
    || fail "seeding the case and its lines"
}

# hold_record TABLE N: another workstation's lock on record N of TABLE (a file of the data
# directory), as its editing of that record holds it, until the process in HELD is killed. A save
# that meets it waits in the lock question: a point inside the save that the beat file shows.
hold_record() {
  rm -f "$DATA$1.held"
  /usr/bin/python3 - "$DATA$1" "$2" <<'PY' &
import fcntl, os, sys, time
path, rec = sys.argv[1], int(sys.argv[2])
fd = os.open(path, os.O_RDWR)
fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, 1000000000 + rec)
open(path + ".held", "w").close()
time.sleep(300)
PY
  HELD=$!
  _bg_pid[held_$HELD]=$HELD  # ended with the script
  for _ in $(seq 600); do [ -e "$DATA$1.held" ] && break; sleep 0.1; done
  [ -e "$DATA$1.held" ] || fail "the other workstation did not lock record $2 of $1"
  rm -f "$DATA$1.held"
}

# invoice_fixture's order 4711 with two policies besides its three lines, paid 100.00 and 200.00.
case_parts_fixture() {
  invoice_fixture
  policy() { echo "DbAppend(), FieldPut(FieldPos('auftrnr'),4711), FieldPut(FieldPos('bb'),'$1'), FieldPut(FieldPos('verskz'),'$2'), FieldPut(FieldPos('name1'),'$3'), FieldPut(FieldPos('bez_betreu'),$4), FieldPut(FieldPos('bez_betrag'),$4)"; }
  OUT="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "vv", , .F.)' 'OrdListAdd("xvvauf")' \
    "$(policy 1 KRK 'AOK Krankenkasse' 100)" "$(policy 2 HUK HUK-COBURG 200)" 'DbCloseArea()' 2>&1)" \
    || fail "seeding the order's policies"
}
