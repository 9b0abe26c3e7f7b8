#!/usr/bin/env bash
# Kills the policies' save again and again and starts the program again at once after each kill,
# as a user does after a crash: an order of 60 policies, the first deleted in "Policen", Esc and
# Yes. Each kill is either the fault hook at file operation N (N = 1, 2, ... over the save's
# operations in turn) or a kill -9 from outside 0-3 ms after the journal appeared ("delay").
# After the restart it counts: a journal left holding a save, the policies neither all old (60) nor
# all new (59), the case's insured sum ("vers_sumeu") unequal to its policies' paid amounts, a start
# that did not end with 0 (a question, an error). Several loops run at once (-j), as on a busy machine.
#
#   policies_kills.sh [-n KILLS] [-j JOBS] [--keep DIR]
# Prints one line per kill ("I hook|delay N: ok|journal|sum|policies|start ...") and the counts.
set -uo pipefail
_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
_build="${SORVANTA_BUILD:-$_here/../../build}"
: "${OMBRAX:=$_build/src/app/ombrax}" "${SV_SETUP:=$_build/tools/sorvanta-setup/sorvanta-setup}"
: "${RTCLI:=$_build/tools/rtcli/rtcli}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

KILLS=300 JOBS=3 KEEP=""
while [ $# -gt 0 ]; do
  case "$1" in
    -n) KILLS="$2"; shift 2 ;;
    -j) JOBS="$2"; shift 2 ;;
    --keep) KEEP="$(mkdir -p "$2" && cd "$2" && pwd)"; shift 2 ;;
    *) sed -n '2,12s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
  esac
done

WORK="$(mktemp -d "${TMPDIR:-/tmp}/sv_kills.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
export HOME="$WORK/home" TMPDIR="$WORK/tmp"; mkdir -p "$HOME" "$TMPDIR"

play() {  # play INST SCRIPTFILE [env...]: the exit code
  local inst=$1 script=$2; shift 2
  (cd "$inst" && env "$@" timeout -k 5 120 "$OMBRAX" --play "$script" >"$script.out" 2>&1)
}

# The installation: case 123 with 60 policies, saved once unchanged through the window so that the
# case's sums follow its policies.
BASE="$WORK/base"
"$SV_SETUP" "$BASE" >/dev/null
policy() { echo "DbAppend(), FieldPut(FieldPos('auftrnr'),123), FieldPut(FieldPos('bb'),'$1'), FieldPut(FieldPos('verskz'),'K$1'), FieldPut(FieldPos('name1'),'Kasse $1'), FieldPut(FieldPos('bez_betreu'),$1), FieldPut(FieldPos('bez_betrag'),$1)"; }
args=('DbUseArea(.T., , "best", , .F.)' 'OrdListAdd("xauftrnr")' 'DbAppend()' 'FieldPut(FieldPos("auftrnr"), 123)'
      'FieldPut(FieldPos("name"), "Muster")' 'FieldPut(FieldPos("rechsumeu"), 5000)' 'DbCloseArea()'
      'DbUseArea(.T., , "vv", , .F.)' 'OrdListAdd("xvvauf")')
for i in $(seq 1 60); do args+=("$(policy "$i")"); done
"$RTCLI" eval --data "$BASE/daten/" "${args[@]}" 'DbCloseArea()' >/dev/null || { echo "fixture failed" >&2; exit 1; }
printf 'key Alt+G\npress Policen\nkey Esc\nanswer Yes\n' >"$WORK/unchanged.play"
play "$BASE" "$WORK/unchanged.play" || { echo "fixture save failed" >&2; cat "$WORK/unchanged.play.out" >&2; exit 1; }
printf 'key Alt+G\npress Policen\npress Löschen\nanswer Yes\nkey Esc\nanswer Yes\n' >"$WORK/save.play"
: >"$WORK/empty.play"

# Policies of the case not marked deleted, their paid sum, the case's insured sum: "59|1829.00|1829.00".
state() {
  "$RTCLI" eval --data "$1/daten/" 'DbUseArea(.T., , "vv", , .T.)' 'c := 0' 'n := 0' \
    'DbEval({|| c := c + 1, n := n + FieldGet(FieldPos("bez_betreu"))}, {|| FieldGet(FieldPos("auftrnr")) == 123 .AND. !Deleted()})' \
    'DbCloseArea()' 'DbUseArea(.T., , "best", , .T.)' \
    'AllTrim(Str(c)) + "|" + AllTrim(Str(n, 10, 2)) + "|" + AllTrim(Str(FieldGet(FieldPos("vers_sumeu")), 10, 2))' 2>&1 | tail -1
}

# The save's file operations: the first N at which the hook no longer kills.
OPS=1
while :; do
  rm -rf "$WORK/probe"; cp -a "$BASE" "$WORK/probe"
  play "$WORK/probe" "$WORK/save.play" SORVANTA_FAIL_AFTER_WRITES=$OPS; [ $? -eq 137 ] || break
  OPS=$((OPS + 1))
done
OPS=$((OPS - 1))
[ "$OPS" -gt 0 ] || { echo "the save was never killed" >&2; exit 1; }

one() {  # one I: a kill and the restart; prints the result line
  local i=$1 inst="$WORK/k$1" mode n rc j s verdict
  rm -rf "$inst"; cp -a "$BASE" "$inst"
  cp "$WORK/save.play" "$inst.play"; cp "$WORK/empty.play" "$inst.restart"
  if ((i % 2)); then
    mode=hook n=$(((i / 2) % OPS + 1))
    play "$inst" "$inst.play" SORVANTA_FAIL_AFTER_WRITES=$n; rc=$?
  else
    mode=delay n=$((RANDOM % 4))
    (cd "$inst" && exec timeout -k 5 120 "$OMBRAX" --play "$inst.play" >"$inst.play.out" 2>&1) &
    local pid=$!
    # The watcher polls the journal's size and kills the program n ms after it holds a save.
    /usr/bin/python3 - "$pid" "$inst/daten" "$n" <<'PY'
import glob, os, signal, sys, time
parent, data, delay = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]) / 1000
def program():
    try:
        kids = open(f"/proc/{parent}/task/{parent}/children").read().split()
        return int(kids[0]) if kids else 0
    except OSError:
        return -1
while True:
    prog = program()
    if prog < 0:
        sys.exit(0)
    for j in glob.glob(os.path.join(data, "*.svjrn")):
        try:
            if os.path.getsize(j) > 0 and prog > 0:
                time.sleep(delay)
                os.kill(prog, signal.SIGKILL)
                sys.exit(0)
        except OSError:
            pass
    time.sleep(0.0001)
PY
    wait "$pid"; rc=$?
  fi
  [ "$rc" -eq 137 ] || { echo "$i $mode $n: unkilled ($rc)"; rm -rf "$inst"*; return; }
  play "$inst" "$inst.restart"; rc=$?
  j="$(find "$inst/daten" -name '*.svjrn' -size +0)"
  s="$(state "$inst")"
  verdict=ok
  if [ "$rc" -ne 0 ]; then verdict="start($rc)"
  elif [ -n "$j" ]; then verdict=journal
  elif [ "${s%%|*}" != 60 ] && [ "${s%%|*}" != 59 ]; then verdict=policies
  else
    local rest="${s#*|}"
    [ "${rest%%|*}" = "${rest#*|}" ] || verdict=sum
  fi
  echo "$i $mode $n: $verdict $s"
  if [ "$verdict" != ok ] && [ -n "$KEEP" ]; then cp -a "$inst" "$KEEP/k$i"; cp "$inst.restart.out" "$KEEP/k$i.restart.out"; fi
  rm -rf "$inst" "$inst".*
}

echo "the save makes $OPS file operations; $KILLS kills, $JOBS at a time"
for ((i = 1; i <= KILLS; i++)); do
  one "$i" >>"$WORK/results" &
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n; done
done
wait
sort -n "$WORK/results"
unkilled=$(grep -c ': unkilled' "$WORK/results")
killed=$((KILLS - unkilled))
echo "killed $killed (unkilled $unkilled): ok $(grep -c ': ok ' "$WORK/results"), journal left $(grep -c ': journal ' "$WORK/results"), sum unequal $(grep -c ': sum ' "$WORK/results"), policies mixed $(grep -c ': policies ' "$WORK/results"), start not clean $(grep -c ': start(' "$WORK/results")"
