# The name search's pick list over a case table another program cut while the case window held it:
# the list shows the cases the table still gives and says once, in one box, that it is incomplete
# (not once per case passed over, not again while scrolling). Over a whole table no such word comes.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/damage.bash"
new_installation
names=(Erster Zweiter Dritter Vierter Fuenfter Sechster)
for i in 1 2 3 4 5 6; do seed_case "100$i" "${names[$((i - 1))]}"; done

for op in whole cut; do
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
pass
