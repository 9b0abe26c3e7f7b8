# The in-use markers against two workstations claiming at one moment, sourced by net_markers_*.sh.
# A row is a window that one workstation at a time may have open; A and B, both in the case window,
# are held at one line and released together to open it, round after round. Each round one gets
# the window and the other that window's own message, never the table access's "Weitermachen?"
# (whose No ends the program); both programs play every round to the end.

source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"

# row NAME: sets the row's keys and what each side sees.
#   OPEN     the keys that open the window from where PREP_A / PREP_B left A / B
#   WINDOW   the winner's dialog title (a trailing * stands for any rest)
#   MESSAGE  a label of the loser's message window
#   AGAIN    yes: the message asks "Nochmal versuchen?" (the loser gets the window once the
#            winner has closed it); no: the message once, Esc back
#   BACK     the keys back to the case window after the round (both sides)
#   MARKER   the marker file in the data directory (none: the window's table held exclusively)
row() {
  PREP_A="" PREP_B="" AGAIN=yes BACK="" MESSAGE="" MESSAGE_END="" MARKER=""
  case $1 in
    invoice) OPEN=$'key Alt+R\npress Rechnung erstellen' WINDOW="Rechnung" MESSAGE="Rechnung wird schon bearbeitet!"
      MARKER=r_004711.dbf ;;
    policies) OPEN=$'key Alt+G\npress Policen' WINDOW="Versicherungsanschreiben zu Auftrag*"
      MESSAGE="Versicherung wird schon bearbeitet!" MARKER=v_4711.dbf ;;
    cashbook1) OPEN="press Kasse" WINDOW="K a s s e n b u c h" MESSAGE="Kasse wird schon bearbeitet!" MARKER=kasstemp.dbf ;;
    cashbook2) OPEN="press Kasse 2" WINDOW="K a s s e n b u c h" MESSAGE="Kasse wird schon bearbeitet!" MARKER=kasstemp.dbf ;;
    series) OPEN=$'key Alt+R\npress Artikel-Serien' WINDOW="Eingabe/Änderung von Artikel-Serien"
      MESSAGE="Serie wird schon bearbeitet!" MARKER=se8lock.dbf ;;
    # Form management holds its directory exclusively: A on the screens, B on the sheets, each
    # opens the first description of its list.
    descriptions) PREP_A=$'press Formulare\npress Masken' PREP_B="press Formulare" OPEN="press Bearbeiten"
      WINDOW="Eingabe/Änderung von:*" AGAIN=no BACK="key Esc" MARKER=s_temp.dbf
      MESSAGE_END="kann z.Zt. nicht bearbeitet werden: Eine Beschreibung wird schon bearbeitet (an diesem oder einem anderen Arbeitsplatz)." ;;
    # The settings editor lives in form management, which one workstation at a time has open.
    settings) OPEN="press Formulare" WINDOW="F O R M U L A R - Verwaltung und P A R A M E T E R - Einstellung"
      MESSAGE="BL_DIR ist z.Zt. in Benutzung (an diesem oder einem anderen Arbeitsplatz)." AGAIN=no ;;
    *) fail "no row $1" ;;
  esac
}

# round_lines TAG R: the play lines of round R for program TAG (A or B).
round_lines() {
  local tag=$1 r=$2 prep
  [ "$tag" = A ] && prep=$PREP_A || prep=$PREP_B
  printf 'wait %s\n' "$SIG/prep$tag$r"
  [ -n "$prep" ] && printf '%s\n' "$prep"
  printf 'wait %s\neval "first %s"\n%s\ndump\nwait %s\n' "$SIG/go$r" "$r" "$OPEN" "$SIG/shut$r"
  if [ "$AGAIN" = yes ]; then
    # The winner closes its window; the loser's message, closed, tries again and opens it.
    printf 'uncover A C H T U N G !\nwait %s\neval "then %s"\nuncover Sorvanta*\ndump\nwait %s\nuncover Sorvanta*\n' \
      "$SIG/again$r" "$r" "$SIG/end$r"
  else
    printf 'key Esc\n'
  fi
  [ -n "$BACK" ] && printf '%s\n' "$BACK"
  return 0
}

# segment OUT WORD R: the lines of one program's output from `= WORD R` to the next `= ` line.
segment() { awk -v h="= $2 $3" '$0 == h { on = 1; next } on && /^= / { exit } on' <<<"$1"; }

# dialog_is SEGMENT TITLE: the segment's dump shows the dialog TITLE (a trailing * any rest).
dialog_is() {
  local t
  t="$(grep -m1 '^@dialog ' <<<"$1" | sed 's/^@dialog //')"
  [[ "$t" == $2 ]]
}

# said SEGMENT: the segment's dump shows the row's message.
said() {
  if [ -n "$MESSAGE_END" ]; then grep -q "^@label .*${MESSAGE_END//./\\.}\$" <<<"$1"; else grep -qxF "@label $MESSAGE" <<<"$1"; fi
}

# judge_round R: one of A and B opened the window, the other was told; with AGAIN the one told
# opened it once the winner had closed it.
judge_round() {
  local r=$1 a b tag won="" told=""
  for tag in A B; do
    [ $tag = A ] && a="$OUT_A" || a="$OUT_B"
    b="$(segment "$a" first "$r")"
    if dialog_is "$b" "$WINDOW"; then won+=$tag; elif said "$b"; then told+=$tag; fi
  done
  [ ${#won} -eq 1 ] && [ ${#told} -eq 1 ] || fail "round $r: window for '$won', message for '$told'"
  if [ "$AGAIN" = yes ]; then
    [ "$told" = A ] && a="$OUT_A" || a="$OUT_B"
    dialog_is "$(segment "$a" then "$r")" "$WINDOW" || fail "round $r: $told did not get the window after $won closed it"
  fi
  WINS+=$won
}

# holder R: a third program opens the window and is killed with it open (kill -9): its marker stays.
holder() {
  bg_play H <<P
$PREP_A
$OPEN
dump
wait $SIG/held$1
P
  kill_held H "held$1"
  dialog_is "$OUT" "$WINDOW" || fail "round $1: the program to be killed did not get the window"
  [ -z "$MARKER" ] || [ -e "$DATA$MARKER" ] || fail "round $1: the killed program left no $MARKER"
}

# play_row NAME ROUNDS KILLED: A and B play ROUNDS rounds of the row; with KILLED yes a holder is
# killed with the window open before each round, so both claim its marker at once.
play_row() {
  local r
  row "$1"
  for tag in A B; do
    for r in $(seq "$2"); do round_lines $tag "$r"; done >"$E2E_TMP/$tag.src"
    bg_play $tag <"$E2E_TMP/$tag.src"
    reach $tag "prep${tag}1"  # one start after the other: a start while another packs asks
  done
  WINS=""
  for r in $(seq "$2"); do
    # Both back in the case window from the round before.
    reach A "prepA$r"; reach B "prepB$r"
    [ "$3" = yes ] && holder "$r"
    # One after the other into position: B's form management only once A has left the sheets.
    go "prepA$r"; reach A "go$r"
    go "prepB$r"; reach B "go$r"
    go "go$r"
    reach A "shut$r"; reach B "shut$r"
    go "shut$r"
    if [ "$AGAIN" = yes ]; then
      reach A "again$r"; reach B "again$r"; go "again$r"
      reach A "end$r"; reach B "end$r"; go "end$r"
    fi
  done
  bg_end A; OUT_A="$OUT"; expect_rc 0
  bg_end B; OUT_B="$OUT"; expect_rc 0
  OUT="$OUT_A"$'\n'"$OUT_B"
  expect_no_text "Datensatz ist schon gesperrt"
  for r in $(seq "$2"); do judge_round "$r"; done
  # Every window closed took its marker with it (the description editor leaves its work copy).
  [ -z "$MARKER" ] || [ "$MARKER" = s_temp.dbf ] || [ ! -e "$DATA$MARKER" ] || fail "$MARKER left after the last round"
  echo "$1: $2 rounds, won by $WINS"
}

# marker_table KILLED ROUNDS ROW...: play_row over the rows, each in a subshell so that every row
# is played and said; fails at the end when one failed.
marker_table() {
  local killed=$1 rounds=$2 name failed=""
  shift 2
  # One pair plays a whole row: its programs live as long as three plays.
  export E2E_PLAY_TIMEOUT=$((${E2E_PLAY_TIMEOUT:-120} * 3))
  for name in "$@"; do
    (
      trap 'for t in "${!_bg_pid[@]}"; do kill "${_bg_pid[$t]}" 2>/dev/null || true; done' EXIT
      play_row "$name" "$rounds" "$killed"
    ) || {
      failed+=" $name"
      # What the failed row's programs left, so that the next row starts clean.
      rm -f "${DATA}"{kasstemp,r_004711,v_4711,se8lock,s_temp}.dbf
    }
    rm -f "$SIG"/*
  done
  [ -z "$failed" ] || { echo "FAIL: rows:$failed"; exit 1; }
}

# The installation both programs share: order 4711 with its invoice and a policy, network operation.
markers_installation() {
  new_installation
  case_parts_fixture
  network_operation
}
