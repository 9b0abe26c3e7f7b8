# The case number index damaged while another workstation holds the case table: this program searches
# by a copy of its own made from the table. Another program then writes the table under it: a case's
# number changed in place (the record count stays), and a case appended. The search finds each case by
# the number it has now, and no longer by the number it had.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/damage.bash"
new_installation
names=(Erster Zweiter Dritter Vierter Fuenfter)
for i in 1 2 3 4 5; do seed_case "100$i" "${names[$((i - 1))]}"; done
network_operation

# The other workstation: its case window holds best.dbf while this one works.
bg_play A <<P
wait $SIG/a_done
key F10
answer Yes
P
reach A a_done
damage xauftrnr.ntx cut2

bg_play B <<P
maybe OK Indexdatei beschädigt
maybe OK Nur lesen
$SEARCH 1003
press suche Nr.
dump
wait $SIG/changed
$SEARCH 1033
press suche Nr.
dump
$SEARCH 1003
press suche Nr.
dump
wait $SIG/appended
$SEARCH 1077
press suche Nr.
dump
$SEARCH 1005
press suche Nr.
dump
key F10
answer Yes
P
reach B changed
# Another program writes the table as it stands (it knows nothing of the index).
"$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "best", , .T.)' 'DbGoto(3)' 'RLock()' \
  'FieldPut(FieldPos("auftrnr"), 1033)' 'DbCommit()' 'DbUnlock()' >/dev/null 2>&1 || fail "changing case 1003 from outside"
go changed
reach B appended
"$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "best", , .T.)' 'DbAppend()' 'FieldPut(FieldPos("auftrnr"), 1077)' \
  "FieldPut(FieldPos('name'), 'Siebter')" 'DbCommit()' 'DbUnlock()' >/dev/null 2>&1 || fail "appending case 1077 from outside"
go appended
bg_end B
B_OUT="$OUT" B_RC=$RC
go a_done
bg_end A
expect_rc 0
OUT="$B_OUT" RC=$B_RC
[ -n "${E2E_SHOW:-}" ] && grep -E "^@box|^@notice|^@record|^name=" <<<"$OUT"
expect_rc 0
expect_no_text "@box Fehler"
expect_text "Sie kann nicht neu aufgebaut werden, solange ein anderer Arbeitsplatz die Tabelle best.dbf geöffnet hat."
# Each search's dump: the record shown, its name and the window's notice.
shown="$(awk '/^@dialog/ { if (n) print line; n++; line = "" } /^@record/ { line = line $2 } /^name=/ { line = line " " $0 }
  /^@notice Auftrag nicht/ { line = line " (" substr($0, 9) ")" } END { if (n) print line }' <<<"$OUT")"
row() { sed -n "${1}p" <<<"$shown"; }
[ "$(row 1)" = "3 name=Dritter" ] || fail "the search for 1003 showed '$(row 1)', not case 3 (Dritter)"
[ "$(row 2)" = "3 name=Dritter" ] || fail "the search for 1033 (case 3's number changed by another program) showed '$(row 2)'"
[[ "$(row 3)" == *"(Auftrag nicht vorhanden.)"* ]] || fail "the search for 1003 (a number no case has now) showed '$(row 3)'"
[ "$(row 4)" = "6 name=Siebter" ] || fail "the search for 1077 (appended by another program) showed '$(row 4)'"
[ "$(row 5)" = "5 name=Fuenfter" ] || fail "the search for 1005 showed '$(row 5)'"
pass
