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
# The first policy of the case deleted in "Policen" and the policies saved with Esc and Yes, played
# from the case window.
POLICY_DELETE_SAVE="key Alt+G
press Policen
press Löschen
answer Yes
key Esc
answer Yes"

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

# rtcli_holds TABLE N: another workstation, a second runtime process, locks record N of TABLE (of
# the data directory) and holds it until the process in HELD is killed.
rtcli_holds() {
  local sign="$DATA$1.$2.rtcli_held"  # its file access reaches the data directory only
  rm -f "$sign"
  "$RTCLI" eval --data "$DATA" "DbUseArea(.T., , \"$1\", , .T.)" "DbGoto($2)" \
    "RLock() .AND. MemoWrit(\"$sign\", \"1\")" 'Sleep(30000)' >"$E2E_TMP/rtcli_holds.out" 2>&1 &
  HELD=$!
  _bg_pid[held_$HELD]=$HELD  # ended with the script
  for _ in $(seq 600); do [ -e "$sign" ] && break; sleep 0.1; done
  [ -e "$sign" ] || { OUT="$(cat "$E2E_TMP/rtcli_holds.out")"; fail "the other workstation (rtcli) did not lock record $2 of $1"; }
  rm -f "$sign"
}

# The series typed in the series editor from the case window: lines 1 "Sarg Eiche" 1500.00,
# 2 "Urne Kupfer" 80.50 and 3 "Kerze" 12.00, saved with F10.
series_fixture() {
  local z art text price lines=""
  while read -r z art text price; do
    lines+="press Neu
type $z
key Tab
type $art
key Tab
type $text
key Tab
key Tab
type $price
key Tab
"
  done <<<"1 100 Sarg_Eiche 1500
2 200 Urne_Kupfer 80.5
3 300 Kerze 12"
  play <<P
key Alt+R
press Artikel-Serien
${lines//_/ }key F10
key F10
answer Yes
P
  expect_rc 0
}

# full_disk_table TABLE INDEX < SAVE: the save played on a fresh copy of the installation with the
# disk full from its file operation N = 1, 2, 3 ... until a run no longer fails. SAVE holds at its
# line `wait $SIG/failed` after the error; there TABLE must be as before, INDEX sound and no work
# file or journal left (fd_held N, a function the script defines, then checks the play's output).
# After the hold the play goes on as the user does, and its next save must leave TABLE as an
# unfailed save does.
full_disk_table() {
  local table=$1 index=$2 n line beat failed=0 old new got
  local save="$E2E_TMP/fd_save.txt" before="$E2E_TMP/fd_before"
  cat >"$save"
  line="$(grep -n "^wait $SIG/failed\$" "$save" | head -1 | cut -d: -f1)"
  [ -n "$line" ] || fail "the save has no line: wait \$SIG/failed"
  rm -rf "$before"; cp -a "$INST" "$before"
  old="$(dump "$table" | sed 1d)"
  # The new state: the save with the disk never full (its answer to the error goes to a later box).
  go failed; play <"$save"; new="$(dump "$table" | sed 1d)"
  [ "$new" != "$old" ] || fail "the save changed nothing in $table"
  for ((n = 1; ; n++)); do
    [ "$n" -le 100 ] || fail "the save still failed with the disk full from operation 100"
    rm -rf "$INST" "$SIG/failed"; cp -a "$before" "$INST"
    SORVANTA_FULL_DISK_AT_WRITE=$n bg_play F <"$save"
    reach F failed
    # Read from a copy: the program may hold the table exclusively while its window is open.
    rm -rf "$E2E_TMP/fd_snap"; cp -a "$DATA" "$E2E_TMP/fd_snap"
    got="$("$RTCLI" dump --data "$E2E_TMP/fd_snap/" "$table" | sed 1d)"
    if [ "$got" = "$new" ]; then
      go failed; bg_end F
      expect_no_text "@box Fehler"
      break
    fi
    [ "$got" = "$old" ] || { OUT="$got"; fail "full from $n: $table is neither as before nor as after"; }
    failed=$((failed + 1))
    OUT="$("$RTCLI" ntx --data "$E2E_TMP/fd_snap/" --check --table "$table" "$index.ntx" 2>&1)" || fail "full from $n: $index"
    OUT="$(find "$INST" "$TMPDIR" \( -name '*.svjrn' -size +0 \) -o -name '*.svtmp' -o -name 'se8new*')"
    [ -z "$OUT" ] || fail "full from $n: left on disk after the error"
    go failed
    bg_end F
    expect_rc 0
    fd_held "$n"
    got="$(dump "$table" | sed 1d)"
    [ "$got" = "$new" ] || { OUT="$(diff <(echo "$new") <(echo "$got"))"; fail "full from $n: the next save did not write the new state"; }
  done
  [ "$failed" -gt 0 ] || fail "no file operation of the save failed on the full disk"
  echo "full disk: $failed runs failed, the run full from operation $n saved at once"
}

# The cash book's standard texts typed from the case window: 20 "Kerzen" (15.50 and 2.25) and
# 30 "Grabschmuck" (7.00) beside the installation's 10 "Barvorlage", saved with F10.
texts_fixture() {
  play <<'P'
press Kasse
press Standardtexte
press Neu
type 20
key Tab
type Kerzen
key Tab
type 15.50
key Tab
type 2.25
key Tab
press Neu
type 30
key Tab
type Grabschmuck
key Tab
type 7
key Tab
key F10
key F10
P
  expect_rc 0
}

# The change to the texts, typed: the first text (10) becomes "Bargeld" with 25.00, and a new
# text 40 "Porto" with 3.00 as its second amount.
TEXTS_CHANGE='press Kasse
press Standardtexte
key Tab
key Tab
key Up
key Enter
key Tab
key Ctrl+Y
type Bargeld
key Tab
key Ctrl+Y
type 25
key Tab
press Neu
type 40
key Tab
type Porto
key Tab
key Tab
type 3
key Tab'

# The change to the series, typed: line 1 deleted with Alt+L and line 4 "Blumen" (45.00) added.
SERIES_CHANGE='key Alt+R
press Artikel-Serien
key Alt+L
answer Yes
press Neu
type 4
key Tab
type 400
key Tab
type Blumen
key Tab
key Tab
type 45
key Tab'

# save_leftovers WHAT: no journal, work file of a save or fresh table is left in the installation.
save_leftovers() {
  OUT="$(find "$INST" "$TMPDIR" \( -name '*.svjrn' -size +0 \) -o -name '*.svtmp' -o -name 'se8new*')"
  [ -z "$OUT" ] || fail "$1: left on disk"
}

# series_reopened FIRST: after a crash the series editor opens at once (no "wird schon
# bearbeitet"), showing FIRST as the first line's text; left with Esc and No.
series_reopened() {
  play <<'P'
key Alt+R
press Artikel-Serien
dump
key Esc
answer No
key F10
answer Yes
P
  expect_rc 0
  expect_no_text "wird schon bearbeitet"
  expect_line "&bZ1=$1"
}

# texts_reopened: after a crash the standard-text dialog opens again (Enter answers the question
# of the cash book's marker the killed program left); left with Esc and No.
texts_reopened() {
  play <<'P'
press Kasse
key Enter
press Standardtexte
dump
key Esc
answer No
key F10
P
  expect_rc 0
  expect_line "@dialog Eingabe/Änderung von Standardtexten für die Kasse"
}

# invoice_fixture's order 4711 with two policies besides its three lines, paid 100.00 and 200.00.
case_parts_fixture() {
  invoice_fixture
  policy() { echo "DbAppend(), FieldPut(FieldPos('auftrnr'),4711), FieldPut(FieldPos('bb'),'$1'), FieldPut(FieldPos('verskz'),'$2'), FieldPut(FieldPos('name1'),'$3'), FieldPut(FieldPos('bez_betreu'),$4), FieldPut(FieldPos('bez_betrag'),$4)"; }
  OUT="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "vv", , .F.)' 'OrdListAdd("xvvauf")' \
    "$(policy 1 KRK 'AOK Krankenkasse' 100)" "$(policy 2 HUK HUK-COBURG 200)" 'DbCloseArea()' 2>&1)" \
    || fail "seeding the order's policies"
}

# case_rows TABLE ORDER: the table's records of the order that are not deleted.
case_rows() { dump "$1" | grep -cE "^[0-9]+ +\| +$2\|" || true; }
# case_parts WHAT ORDER EXPECTED: the case, policies and lines of ORDER that are not deleted ("123").
case_parts() {
  [ "$(case_rows best "$2")$(case_rows vv "$2")$(case_rows auftr "$2")" = "$3" ] \
    || { OUT="$(dump best; dump vv; dump auftr)"; fail "$1: order $2 is not $3"; }
}
# case_stock WHAT IN OUT: each of the fixture's three articles IN in stock and OUT out.
case_stock() {
  [ "$(dump art | grep -cE "\| +$2\| +$3\|")" -eq 3 ] || { OUT="$(dump art)"; fail "$1: the stock is not $2/$3"; }
}

# killed_in_save TABLE [INDEX] < SAVE: the save (typed from the case window up to the key that
# saves) killed half-way through its save unit, at the middle one of the unit's file operations as
# one unkilled run on a copy counts them. The next start has TABLE whole as before or as after, a
# sound INDEX, no work file left.
killed_in_save() {
  local table=$1 index=${2:-} save="$E2E_TMP/kis_save.txt" ops="$E2E_TMP/kis_ops" inst="$INST" first last old new got
  cat >"$save"
  play </dev/null; expect_rc 0
  old="$(dump "$table")"
  INST="$E2E_TMP/kis"; DATA="$INST/daten/"; rm -rf "$INST" "$ops"; cp -a "$inst" "$INST"
  SORVANTA_COUNT_WRITES="$ops" play <"$save"
  play </dev/null; expect_rc 0
  new="$(dump "$table")"
  rm -rf "$INST"; INST="$inst"; DATA="$INST/daten/"
  [ "$new" != "$old" ] || fail "the save to be killed changed nothing in $table"
  first="$(awk '$2 == "save" { print $1; exit }' "$ops")"
  last="$(awk -v f="${first:-0}" '$1 > f && $2 == "truncate" && $3 ~ /\.svjrn$/ { print $1; exit }' "$ops")"
  [ -n "$first" ] && [ -n "$last" ] || fail "no save unit counted in the save to be killed"
  KILLED_AT=$(((last - first + 1) / 2))
  SORVANTA_FAIL_IN_SAVE_AT=$KILLED_AT play <"$save"
  [ "$RC" -eq 137 ] || fail "not killed at the save's operation $KILLED_AT of $((last - first)): exit $RC"
  play </dev/null; expect_rc 0
  got="$(dump "$table")"
  [ "$got" = "$old" ] || [ "$got" = "$new" ] ||
    { OUT="$(diff <(echo "$new") <(echo "$got") || true)"; fail "killed inside the save: $table neither as before nor as after"; }
  if [ -n "$index" ]; then
    OUT="$("$RTCLI" ntx --data "$DATA" --check --table "$table" "$index.ntx" 2>&1)" || fail "$index after the kill inside the save"
  fi
  save_leftovers "after the kill inside the save"
  echo "killed inside the save at its operation $KILLED_AT of $((last - first)): $table $([ "$got" = "$old" ] && echo as before || echo as after)"
}
