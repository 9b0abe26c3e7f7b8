# The name search's pick list over a case table another program cut while the case window held it:
# the list shows the cases the table still gives and says once, in one box, that it is incomplete
# (not once per case passed over, not again while scrolling). Over a whole table no such word comes.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/damage.bash"
new_installation
names=(Erster Zweiter Dritter Vierter Fuenfter Sechster)
for i in 1 2 3 4 5 6; do seed_case "100$i" "${names[$((i - 1))]}"; done
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"

for op in whole cut; do
  fresh
  bg_play A <<P
focus cStringF
type A
press Verstorbene
key Esc
$SEARCH 1001
press suche Nr.
wait $SIG/$op
maybe OK Tabelle beschädigt
maybe OK Liste unvollständig
$SEARCH 1001
press suche Nr.
focus cStringF
type A
press Verstorbene
key Down
key PgDn
key End
key Enter
dump
key F10
answer Yes
P
  reach A "$op"
  [ "$op" = cut ] && truncate -s 4096 "${DATA}best.dbf"
  go "$op"
  bg_end A
  [ -n "${E2E_SHOW:-}" ] && grep -E "^@box|^@notice|^@record|^name=" <<<"$OUT"
  expect_rc 0
  expect_no_text "@box Fehler"
  if [ "$op" = whole ]; then
    expect_line "name=Zweiter"
    expect_no_text "unvollständig"
    continue
  fi
  expect_line "name=Erster"
  expect_text "@box Tabelle beschädigt | Die Tabelle best.dbf ist beschädigt: sie wurde während der Arbeit von einem anderen Programm gekürzt"
  expect_text "@box Liste unvollständig | Die Liste ist unvollständig: Datensätze der Tabelle best.dbf können nicht angezeigt werden, die Tabelle ist beschädigt. -> OK"
  [ "$(grep -c '^@box' <<<"$OUT")" = 3 ] || fail "$op: not one box for the damage, one for the list and the exit question"
done

# The insurers' address book's name search (a pick list of its own kind) over vers.dbf cut to its
# first record: the search that finds the cut tells it in one box, a later search's list in one.
fresh
OUT="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "vers", , .F.)' 'OrdListAdd("xverskz")' \
  'DbAppend()' 'FieldPut(1, "AAA")' 'FieldPut(2, "Hanse Erste")' 'DbAppend()' 'FieldPut(1, "BBB")' 'FieldPut(2, "Hanse Zweite")' \
  'DbAppend()' 'FieldPut(1, "CCC")' 'FieldPut(2, "Hanse Dritte")' 'DbAppend()' 'FieldPut(1, "DDD")' 'FieldPut(2, "Hanse Vierte")' \
  'DbCloseArea()' 2>&1)" || fail "seeding the insurers"
bg_play A <<P
key Alt+G
press Adressbuch
wait $SIG/vers
answer OK
focus cAdrName
type Hanse
key Enter
dump
key Esc
focus cAdrName
key Home
key Shift+End
type Hanse
maybe OK Liste unvollständig
key Enter
key PgDn
key Enter
dump
key Esc
maybe No Änderungen
key F10
answer Yes
P
reach A vers
# Cut to its header and the first record, as a copy tool that stopped would leave it.
/usr/bin/python3 - "${DATA}vers.dbf" <<'PY'
import os, struct, sys
b = open(sys.argv[1], "rb").read(12)
header, length = struct.unpack_from("<HH", b, 8)
os.truncate(sys.argv[1], header + length)
PY
go vers
bg_end A
[ -n "${E2E_SHOW:-}" ] && grep -E "^@box|^@dialog|^name1=" <<<"$OUT"
expect_rc 0
expect_no_text "@box Fehler"
expect_text "@box Tabelle beschädigt | Die Tabelle vers.dbf ist beschädigt: sie wurde während der Arbeit von einem anderen Programm gekürzt"
expect_text "@box Liste unvollständig | Die Liste ist unvollständig: Datensätze der Tabelle vers.dbf können nicht angezeigt werden, die Tabelle ist beschädigt. -> OK"
[ "$(grep -cE '^@box (Tabelle beschädigt|Liste unvollständig|Datensatz nicht lesbar)' <<<"$OUT")" = 2 ] ||
  fail "vers: not one box for the search that found the cut and one for the later list"
expect_line "name1=Hanse Erste"
pass
