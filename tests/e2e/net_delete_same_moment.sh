# "Löschen" on one workstation and a window that works under the same case ("Rechnung erstellen",
# "Policen") on the other, released by one signal, twelve rounds each: exactly one goes ahead.
# Either the window opens and the deletion is refused with the window's message, or the case goes
# and the window is refused with "Auftrag N wurde gelöscht."; never a window over a deleted case.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
network_operation
ROUNDS=12

# ROW|ORDERS FROM|KEYS THAT OPEN THE WINDOW|ITS TITLE (a trailing * any rest)
while IFS='|' read -r row first keys title; do
  # Each case with a line of text: its invoice opens without the question for a model.
  for r in $(seq $ROUNDS); do
    seed $((first + r)) "Rennen$r" "auftr->(DbAppend(), FieldPut(FieldPos('auftrnr'),$((first + r))), FieldPut(FieldPos('zeile'),' 1'), FieldPut(FieldPos('bezeich'),'Text'), DbCommit(), DbUnlock(), LastRec())"
  done
  ahead=""
  for r in $(seq $ROUNDS); do
    n=$((first + r))
    bg_play A <<P
focus cStringS
type $n
press suche Nr.
${keys%%;*}
wait $SIG/go$row$r
boxes $r
press ${keys#*;}
dump
wait $SIG/end$row$r
P
    bg_play B <<P
focus cStringS
type $n
press suche Nr.
wait $SIG/go$row$r
answer Yes
press Löschen
dump
P
    reach A "go$row$r"; reach B "go$row$r"
    go "go$row$r"
    # A keeps its window open until B is done: a deletion after A closed it would be right.
    bg_end B; OUT_B="$OUT"; expect_rc 0
    go "end$row$r"
    bg_end A; OUT_A="$OUT"; expect_rc 0
    OUT="$OUT_A"$'\n'"$OUT_B"
    expect_no_text "Datensatz ist schon gesperrt"
    opened=no deleted=no
    t="$(grep -m1 '^@dialog ' <<<"$OUT_A" | sed 's/^@dialog //')" || true
    # shellcheck disable=SC2053
    [[ "$t" == $title ]] && opened=yes
    [ "$(case_rows best "$n")" = 0 ] && deleted=yes
    case $opened$deleted in
      yesyes) fail "$row round $r: the window opened over case $n, which the other workstation deleted" ;;
      nono) fail "$row round $r: neither the window nor the deletion went ahead" ;;
      yesno) grep -qF "wird schon bearbeitet!" <<<"$OUT_B" || fail "$row round $r: the deletion was refused without the window's message"
             ahead+=W ;;
      noyes) grep -qF "Auftrag $n wurde gelöscht." <<<"$OUT_A" \
               || fail "$row round $r: the window was refused without \"Auftrag $n wurde gelöscht.\""
             ahead+=D ;;
    esac
    [ $deleted = no ] || [ "$(case_rows auftr "$n")$(case_rows vv "$n")" = 00 ] || { OUT="$(dump auftr; dump vv)"; fail "$row round $r: stored under $n"; }
    rm -f "${DATA}"r_00"$n".dbf "${DATA}"v_"$n".dbf
  done
  echo "$row: $ROUNDS rounds, ahead: $ahead (W window, D deletion)"
done <<T
invoice|5000|key Alt+R;Rechnung erstellen|Rechnung
policies|5100|key Alt+G;Policen|Versicherungsanschreiben zu Auftrag*
T
pass
