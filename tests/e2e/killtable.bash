# Sourced after lib.sh by the scripts that kill a save at each of its file operations in turn.
#
#   new_installation; ...fixtures and plays up to the state before the save...
#   KT_TABLES="auftr art best"          # the tables whose whole content is old or new
#   KT_FILES="s_.toz"                   # (optional) other files of the data directory, byte for byte
#   kill_table <<'P' ...the save, typed from the case window... P
#
# kill_table plays the save once unkilled for the new state, counting its file operations, then on
# a fresh copy of the installation with SORVANTA_FAIL_AFTER_WRITES=N (the program kills itself at
# its N-th file operation from its start): at KT_BEFORE_KILLS points spread evenly over the
# operations past the start-up up to the command in which the save begins (the work files written
# while typing), then at each N from there on until a run is no longer killed. After each kill it is
# started again (the start completes or drops what the save left) and then: no journal is left,
# every index holds exactly its table's keys, and each table of KT_TABLES is, as a whole and all of
# them together, either as before the save or as after it. kt_check (a function the script may
# define) runs after each restart for the checks a path adds; KT_STATE says "old" or "new", KT_SAVE
# is the save's script, kt_expect_new checks that the tables are in the new state.
#
# With KT_SECOND (a script), the save is killed once more in network operation for every
# KT_SECOND_EVERY-th kill point, with a second program B that runs (in the case window) while the
# save is killed. These kills are counted from the save unit's start (SORVANTA_FAIL_IN_SAVE_AT),
# spread over the unit's file operations as one unkilled run of the save in network operation
# counts them: counted from the program's start they would miss the save, whose start-up there
# differs (B holds the tables the maintenance would pack). Right after the kill, before any start,
# B plays KT_SECOND (it opens the same order or the same case's policies and saves) up to its line
# `wait kt_b`; while
# B holds there, no journal is left and every index is sound, and a third program starts and ends
# without a question; then B ends, and after one more start the tables are, as a whole, what B
# alone makes of the old state or of the new one (B's script played once on each, unkilled), sound,
# no journal. kt_check runs after that round too (KT_ROUND says "second", KT_STATE "old" or "new").
# The table fails when fewer than half of these rounds were killed: a round that lands after the
# save tests nothing.
# KT_SAVE_NET (optional, a script) is the save as typed in network operation, where it may ask
# more than in local operation; without it the second round types the save as given.
#
# With KT_AGAIN=yes, after a kill before the save's command the save is played once more on what
# the restart left (a dead program's work files must not block it) and must give the new state.

: "${KT_TABLES:=best vv auftr art kbbuch}"
: "${KT_MAX:=400}"    # a save this long is a fault of its own
: "${KT_JOBS:=3}"      # runs at a time
: "${KT_BEFORE_KILLS:=10}"  # kill points before the save's command (each costs a run)
KT_KILLS=0            # runs killed inside the save
KT_OLD_RUNS=0 KT_NEW_RUNS=0  # of them, restarted into the old or the new state
KT_STATE=""
KT_ROUND=""
: "${KT_SECOND_EVERY:=3}"
KT_SECOND_RUNS=0 KT_SECOND_OLD=0
declare -A KT_INDEXES=([best]="xauftrnr xname xanspnam xstrasse" [vv]=xvvauf [auftr]=xaufauf [art]=xart_lei
  [vers]=xverskz [kbbuch]=xkbbuch [ogbuch]=xogbuch [kbtext]=xkbtext [ogtext]=xogtext [serie]=xserie)

# The tables as rtcli prints them, one after the other.
kt_state() {
  local t
  for t in $KT_TABLES; do echo "== $t"; "$RTCLI" dump --data "$DATA" "$t" 2>&1 | grep -v "^Table: " || true; done
  for t in ${KT_FILES:-}; do echo "== $t"; cat "$DATA$t" 2>&1 || true; done
}

# No journal holding a save (a running program keeps an empty one), every index of KT_TABLES sound and holding its table's keys.
kt_sound() {
  local t x j
  j="$(find "$INST" -name '*.svjrn' -size +0)"
  [ -z "$j" ] || fail "journal left after the restart: $j"
  for t in $KT_TABLES; do
    for x in ${KT_INDEXES[$t]:-}; do
      OUT="$("$RTCLI" ntx --data "$DATA" --check --table "$t" "$x.ntx" 2>&1)" || fail "index $x of $t: $OUT"
    done
  done
}

# kt_expect_new WHAT: the tables are in the new state after WHAT.
kt_expect_new() {
  local got; got="$(kt_state)"
  [ "$got" = "$KT_NEW" ] || { OUT="$(diff <(echo "$KT_NEW") <(echo "$got") || true)"; fail "$1: not the new state"; }
}

# kt_restart: the program started and ended again on the installation, as a user does after a crash.
kt_restart() {
  play </dev/null
  expect_rc 0
}

# kt_run N: one run killed at file operation N, on its own copy of the installation, and the checks
# after it. Prints "unkilled", "old" or "new" as its last line; fails as the script does.
kt_run() {
  local n=$1 got
  trap - EXIT
  KT_STATE=""
  # Its own folder for the installation, HOME, scratch files and played scripts.
  E2E_TMP="$E2E_TMP/kt_$n"; INST="$E2E_TMP/inst"; DATA="$INST/daten/"; TMPDIR="$E2E_TMP/tmp"
  rm -rf "$E2E_TMP"; mkdir -p "$TMPDIR"; cp -a "$KT_BEFORE" "$INST"; cp -a "$HOME" "$E2E_TMP/home"
  HOME="$E2E_TMP/home"
  SORVANTA_FAIL_AFTER_WRITES=$n play <"$KT_SAVE"
  case "$RC" in
    0) KT_STATE=unkilled ;;
    137) ;;
    *) fail "run with a kill at file operation $n ended with $RC" ;;
  esac
  kt_restart
  kt_sound
  got="$(kt_state)"
  if [ "$KT_STATE" = unkilled ]; then
    kt_expect_new "unkilled at $n"
  elif [ "$got" = "$KT_OLD" ]; then KT_STATE=old
  elif [ "$got" = "$KT_NEW" ]; then KT_STATE=new
  else
    OUT="--- against the old state:
$(diff <(echo "$KT_OLD") <(echo "$got") || true)
--- against the new state:
$(diff <(echo "$KT_NEW") <(echo "$got") || true)"
    fail "killed at file operation $n: neither the old nor the new state"
  fi
  if [ "$KT_STATE" != unkilled ]; then
    if declare -F kt_check >/dev/null; then kt_check "$n"; fi
  fi
  if [ "${KT_AGAIN:-}" = yes ] && [ "$KT_STATE" = old ] && [ "$n" -le "$KT_SAVE_AT" ]; then
    play <"$KT_SAVE"
    expect_rc 0
    kt_restart
    kt_expect_new "the save played again after a kill at $n, before it began"
  fi
  rm -rf "$E2E_TMP"
  echo "$KT_STATE"
}

# kt_second N: the save killed at its unit's N-th file operation, in network operation, with
# program B working on the same records right after the kill and a start made while B runs.
# Prints "old", "new" or "unkilled".
kt_second() {
  local n=$1 got
  trap - EXIT
  KT_STATE="" KT_ROUND=second
  E2E_TMP="$E2E_TMP/kt2_$n"; INST="$E2E_TMP/inst"; DATA="$INST/daten/"; TMPDIR="$E2E_TMP/tmp"; SIG="$E2E_TMP/sig"
  rm -rf "$E2E_TMP"; mkdir -p "$TMPDIR" "$SIG"; cp -a "$KT_BEFORE_NET" "$INST"; cp -a "$HOME" "$E2E_TMP/home"
  HOME="$E2E_TMP/home"
  trap _cleanup EXIT
  # B runs before the kill (it waits in the case window), so its own start completes nothing.
  bg_play B < <(echo "wait $SIG/kt_a"; sed "s|^wait kt_b\$|wait $SIG/kt_b|" "$KT_SECOND")
  reach B kt_a
  SORVANTA_FAIL_IN_SAVE_AT=$n play <"$KT_SAVE_N"
  case "$RC" in
    0) go kt_a; go kt_b; bg_end B; echo unkilled; return 0 ;;
    137) ;;
    *) fail "second round: run with a kill at the save's file operation $n ended with $RC" ;;
  esac
  go kt_a
  reach B kt_b
  kt_sound
  play </dev/null
  expect_rc 0
  kt_sound
  go kt_b; bg_end B; expect_rc 0
  kt_sound
  # A start with nothing else running packs what the others kept open (deleted records go).
  play </dev/null
  expect_rc 0
  kt_sound
  got="$(kt_state)"
  # Where B makes the same of both, the round counts as new.
  if [ "$got" = "$KT_NEW_B" ]; then KT_STATE=new
  elif [ "$got" = "$KT_OLD_B" ]; then KT_STATE=old
  else
    OUT="--- against B alone after the old state:
$(diff <(echo "$KT_OLD_B") <(echo "$got") || true)
--- against B alone after the new state:
$(diff <(echo "$KT_NEW_B") <(echo "$got") || true)
--- B played:
$(cat "$E2E_TMP/B.out")"
    fail "killed at the save's file operation $n, a second program saving right after: not what B makes of the old or the new state"
  fi
  if declare -F kt_check >/dev/null; then kt_check "$n"; fi
  rm -rf "$E2E_TMP"
  echo "$KT_STATE"
}

kill_table() {
  local n k r res unkilled=0
  KT_SAVE="$E2E_TMP/kt_save.txt" KT_BEFORE="$E2E_TMP/kt_before"
  cat >"$KT_SAVE"
  kt_restart
  KT_OLD="$(kt_state)"
  rm -rf "$KT_BEFORE"; cp -a "$INST" "$KT_BEFORE"

  rm -f "$E2E_TMP/kt_ops"
  SORVANTA_COUNT_WRITES="$E2E_TMP/kt_ops" play <"$KT_SAVE"; expect_rc 0
  KT_SAVE_AT="$(save_ops "$E2E_TMP/kt_ops")"; KT_START=${KT_SAVE_AT% *} KT_SAVE_AT=${KT_SAVE_AT#* }
  kt_restart
  KT_NEW="$(kt_state)"
  [ "$KT_OLD" != "$KT_NEW" ] || fail "the save changed none of: $KT_TABLES"
  if [ -n "${KT_SECOND:-}" ]; then
    # The installation before the save, switched to network operation as a user does.
    local inst="$INST"
    KT_BEFORE_NET="$E2E_TMP/kt_before_net" KT_SECOND_SCRIPT="$KT_SECOND"
    KT_SECOND="$E2E_TMP/kt_second.txt"; printf '%s\n' "$KT_SECOND_SCRIPT" >"$KT_SECOND"
    KT_SAVE_N="$E2E_TMP/kt_save_net.txt"
    if [ -n "${KT_SAVE_NET:-}" ]; then printf '%s\n' "$KT_SAVE_NET" >"$KT_SAVE_N"; else cp "$KT_SAVE" "$KT_SAVE_N"; fi
    rm -rf "$KT_BEFORE_NET"; cp -a "$KT_BEFORE" "$KT_BEFORE_NET"
    INST="$KT_BEFORE_NET"; DATA="$INST/daten/"; network_operation
    # What B alone makes of the old state and of the new one (its holds dropped), after the same
    # closing start as the round.
    INST="$E2E_TMP/kt_b_alone"; DATA="$INST/daten/"
    rm -rf "$INST"; cp -a "$KT_BEFORE_NET" "$INST"
    grep -vx 'wait kt_b' "$KT_SECOND" | play; expect_rc 0; kt_restart
    KT_OLD_B="$(kt_state)"
    rm -rf "$INST" "$E2E_TMP/kt_ops_net"; cp -a "$KT_BEFORE_NET" "$INST"
    SORVANTA_COUNT_WRITES="$E2E_TMP/kt_ops_net" play <"$KT_SAVE_N"; expect_rc 0
    # The save unit's file operations in network operation: from its start to the journal emptied.
    KT_UNIT_OPS="$(awk '$2 == "save" && !f { f = $1 } f && $1 > f && $2 == "truncate" && $3 ~ /\.svjrn$/ { print $1 - f; exit }' \
      "$E2E_TMP/kt_ops_net")"
    [ -n "$KT_UNIT_OPS" ] || fail "no save unit counted in the save played in network operation"
    grep -vx 'wait kt_b' "$KT_SECOND" | play; expect_rc 0; kt_restart
    KT_NEW_B="$(kt_state)"
    rm -rf "$INST"; INST="$inst"; DATA="$INST/daten/"
  fi

  # KT_JOBS runs at a time; the table ends with the batch in which a run was no longer killed.
  local points=() before i step=$(((KT_SAVE_AT - KT_START + KT_BEFORE_KILLS - 1) / KT_BEFORE_KILLS))
  [ "$step" -gt 0 ] || step=1
  for ((n = KT_START + 1; n <= KT_SAVE_AT; n += step)); do points+=("$n"); done
  before=${#points[@]}
  for ((i = 0; unkilled == 0; i += KT_JOBS)); do
    while [ "${#points[@]}" -lt $((i + KT_JOBS)) ]; do points+=($((KT_SAVE_AT + ${#points[@]} - before + 1))); done
    [ "${points[i]}" -le $((KT_SAVE_AT + KT_MAX)) ] || fail "the save was still killed at its file operation $KT_MAX"
    for k in "${points[@]:i:KT_JOBS}"; do (kt_run "$k" >"$E2E_TMP/kt_$k.res" 2>&1) & done
    for k in "${points[@]:i:KT_JOBS}"; do
      r=0; wait -n || r=$?
      [ "$r" -eq 0 ] || { wait; break; }
    done
    for k in "${points[@]:i:KT_JOBS}"; do
      res="$(tail -1 "$E2E_TMP/kt_$k.res")"
      case "$res" in
        old) KT_OLD_RUNS=$((KT_OLD_RUNS + 1)) ;;
        new) KT_NEW_RUNS=$((KT_NEW_RUNS + 1)) ;;
        unkilled) [ "$unkilled" -gt 0 ] || unkilled=$k ;;
        *) cat "$E2E_TMP/kt_$k.res"; exit 1 ;;
      esac
    done
  done
  KT_KILLS=$((KT_OLD_RUNS + KT_NEW_RUNS))
  if [ -n "${KT_SECOND:-}" ]; then
    # The second program's rounds, KT_JOBS at a time, one for every KT_SECOND_EVERY-th kill point,
    # spread evenly over the save unit's operations.
    local seconds=() p rounds=0
    for ((i = 0; i < ${#points[@]} && points[i] < unkilled; i += KT_SECOND_EVERY)); do rounds=$((rounds + 1)); done
    for ((i = 0; i < rounds; i++)); do seconds+=($((1 + i * KT_UNIT_OPS / rounds))); done
    for ((p = 0; p < ${#seconds[@]}; p += KT_JOBS)); do
      for k in "${seconds[@]:p:KT_JOBS}"; do (kt_second "$k" >"$E2E_TMP/kt2_$k.res" 2>&1) & done
      for k in "${seconds[@]:p:KT_JOBS}"; do wait -n || true; done
      for k in "${seconds[@]:p:KT_JOBS}"; do
        res="$(tail -1 "$E2E_TMP/kt2_$k.res")"
        case "$res" in
          old) KT_SECOND_RUNS=$((KT_SECOND_RUNS + 1)) KT_SECOND_OLD=$((KT_SECOND_OLD + 1)) ;;
          new) KT_SECOND_RUNS=$((KT_SECOND_RUNS + 1)) ;;
          unkilled) ;;
          *) cat "$E2E_TMP/kt2_$k.res"; exit 1 ;;
        esac
      done
    done
    rm -rf "$KT_BEFORE_NET"
    [ $((KT_SECOND_RUNS * 2)) -ge "$rounds" ] ||
      fail "the second program's round killed the save in only $KT_SECOND_RUNS of the $rounds rounds it tried"
  fi
  [ "$unkilled" -gt $((KT_SAVE_AT + 1)) ] ||
    fail "the run with a kill at operation $unkilled ended unkilled, but the save's command began at operation $KT_SAVE_AT"
  for ((i = 0; i < ${#points[@]} && points[i] < unkilled; i++)); do :; done
  [ "$KT_KILLS" -eq "$i" ] || fail "a run below $unkilled was not killed"
  rm -rf "$KT_BEFORE"
  local typing=""
  [ "$before" -eq 0 ] || typing="; $before of them before the save's command, at one in $step of the operations $((KT_START + 1))-$KT_SAVE_AT"
  echo "kill table: $KT_KILLS kills ($KT_OLD_RUNS old, $KT_NEW_RUNS new$typing), the run with a kill at operation $unkilled ended unkilled${KT_SECOND:+; $KT_SECOND_RUNS kills with a second program of ${rounds:-0} tried over the $KT_UNIT_OPS operations of the save unit ($KT_SECOND_OLD old, $((KT_SECOND_RUNS - KT_SECOND_OLD)) new)}"
}

# kt_points FUNC: runs `FUNC N` for N = 1, 2, 3 ... (each in a subshell, KT_JOBS at a time, its last
# line its result) until a run prints "unkilled"; a run that prints anything else than a word of
# KT_RESULTS' keys ends the script with its output. Counts each result word in KT_RESULTS.
declare -A KT_RESULTS=()
kt_points() {
  local fn=$1 n k res unkilled=0
  for ((n = 1; unkilled == 0; n += KT_JOBS)); do
    [ "$n" -le "$KT_MAX" ] || fail "the save was still killed at file operation $KT_MAX"
    for ((k = n; k < n + KT_JOBS; k++)); do ("$fn" "$k" >"$E2E_TMP/kp_$k.res" 2>&1) & done
    for ((k = n; k < n + KT_JOBS; k++)); do wait -n || true; done
    for ((k = n; k < n + KT_JOBS; k++)); do
      res="$(tail -1 "$E2E_TMP/kp_$k.res")"
      if [ "$res" = unkilled ]; then unkilled=1
      elif [ -n "$res" ] && [ -n "${KT_RESULTS[$res]+x}" ]; then KT_RESULTS[$res]=$((KT_RESULTS[$res] + 1))
      else cat "$E2E_TMP/kp_$k.res"; exit 1
      fi
    done
  done
}
