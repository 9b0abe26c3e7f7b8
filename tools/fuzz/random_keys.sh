#!/usr/bin/env bash
# The random-key run (docs/fuzzing.md): rounds of seeded random keys and typed text played against a
# window reached from the case window of a new installation; the player answers every box and
# chooser that opens (`boxes`, docs/play.md). A round fails on a hang or busy loop (the program has
# not waited for input for --hang seconds, or has not ended by the deadline), a crash (a signal), an
# exit that is neither 0 nor the player's "play: line N" (3), a sanitizer report, an error dialog
# the user met (an entry in the error log), a table or index found damaged afterwards, or a record
# holding text the round did not type. A failed round prints its seed and script; `--seed N` plays
# it again, and `--script FILE` plays a kept script as one round.
#
#   random_keys.sh [-n ROUNDS] [--first SEED] [--seed SEED] [--script FILE] [-j JOBS] [--hang SECONDS]
#                  [--deadline SECONDS] [--keep DIR] [--window NAME]
# SV_RESULTS=FILE appends each round's line ("SEED WINDOW OUTCOME ...") to FILE as it ends.
set -uo pipefail
_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
_build="${SORVANTA_BUILD:-$_here/../../build}"
: "${OMBRAX:=$_build/src/app/ombrax}" "${SV_SETUP:=$_build/tools/sorvanta-setup/sorvanta-setup}"
: "${RTCLI:=$_build/tools/rtcli/rtcli}"
export OMBRAX SV_SETUP RTCLI

ROUNDS=20 FIRST=1 JOBS=4 HANG=10 DEADLINE=60 KEEP="" ROUND="" SCRIPT="" WINDOW=""
while [ $# -gt 0 ]; do
  case "$1" in
    -n) ROUNDS="$2"; shift 2 ;;
    --first) FIRST="$2"; shift 2 ;;
    --seed) FIRST="$2"; ROUNDS=1; shift 2 ;;
    --script) SCRIPT="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"; FIRST=0; ROUNDS=1; shift 2 ;;
    -j) JOBS="$2"; shift 2 ;;
    --hang) HANG="$2"; shift 2 ;;
    --deadline) DEADLINE="$2"; shift 2 ;;
    --keep) KEEP="$(mkdir -p "$2" && cd "$2" && pwd)"; shift 2 ;;
    --window) WINDOW="$2"; shift 2 ;;
    --round) ROUND="$2"; shift 2 ;;  # internal: one round, its outcome on stdout
    *) sed -n '2,13s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
  esac
done
[ -z "$SCRIPT" ] || [ -r "$SCRIPT" ] || { echo "cannot read $SCRIPT" >&2; exit 2; }

KEYS=(Esc Enter Enter Tab Tab Shift+Tab Up Down Left Right PgUp PgDn Home End Ins Del Backspace
      Ctrl+Home Ctrl+End Space)
for i in $(seq 1 12); do KEYS+=("F$i" "Alt+F$i" "Shift+F$i"); done
for c in {A..Z}; do KEYS+=("Alt+$c" "Ctrl+$c"); done
for c in a e n 1 9 0 . , -; do KEYS+=("$c"); done
# Typed text: no path separators, so no typed name leaves the installation.
WORDS=(Muster Müller 1234 12.03.2024 0 99999999 "Grüße aus Velmingen" ÄÖÜß x "  " 31.02.2023 12. -5 ",,"
       "Straße 7" 1.5 zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz)

# The windows a round starts in, each with the lines that reach it from the case window (the case
# 4711 made first, so that the windows of a case have one); "case" is the case window itself, half
# of its rounds on the empty table. The answers are those the way there needs.
WINDOWS=(case invoice articles series batch control policies addresses cashbook texts forms editor)
declare -A REACH=(
  [case]=""
  [invoice]=$'key Alt+R\npress Rechnung erstellen\nanswer No'
  [articles]=$'key Alt+R\npress Artikel/Leistungen'
  [series]=$'key Alt+R\npress Artikel-Serien'
  [batch]=$'key Alt+R\npress Stapel Barvorlagen'
  [control]=$'key Alt+R\npress Auftragskontrolle'
  [policies]=$'key Alt+G\npress Policen'
  [addresses]=$'key Alt+G\npress Adressbuch'
  [cashbook]=$'press Kasse'
  [texts]=$'press Kasse\npress Standardtexte'
  [forms]=$'press Formulare'
  [editor]=$'press Formulare\npress Masken\npress Bearbeiten'
)
# The windows where the round's end can judge "typed and not left": the entry typed into last, the
# table it writes and the window's title. The round ends with a word of its own typed into that
# entry, never left, then a way out picked by the seed (F10, the close button, Esc).
declare -A JUDGE=([articles]="bez art Eingabe/Änderung von Artikeln/Leistungen"
                  [addresses]="name1 vers Eingabe/Änderung von Versicherungs-Adressen")
LAST_WAYS=("key F10" "close" "key Esc")
# window SEED: the window of the round (--window fixes it).
window() { if [ -n "$WINDOW" ]; then echo "$WINDOW"; else echo "${WINDOWS[$1 % ${#WINDOWS[@]}]}"; fi; }

# generate SEED: the round's script on stdout: the way to its window, then 10 to 60 random
# lines. Boxes and choosers are answered by the player (files under the round's out directory).
generate() {
  local w n i r
  w="$(window "$1")"
  RANDOM=$1
  echo "# window: $w"
  # The program starts in the round's installation: ../out is the round's out directory.
  echo "boxes $1 ../out"
  if [ "$w" != case ] || ((RANDOM % 2)); then
    printf '%s\n' "focus cStringN" "type 4711" "press Neu" "focus name" "type Muster"
  fi
  [ -z "${REACH[$w]}" ] || printf '%s\n' "${REACH[$w]}"
  n=$((10 + RANDOM % 51))
  for ((i = 0; i < n; i++)); do
    r=$((RANDOM % 100))
    if ((r < 78)); then echo "key ${KEYS[RANDOM % ${#KEYS[@]}]}"
    else echo "type ${WORDS[RANDOM % ${#WORDS[@]}]}"; fi
  done
  if [ -n "${JUDGE[$w]:-}" ]; then
    read -r f _ <<<"${JUDGE[$w]}"
    printf '%s\n' "focus $f" "key Home" "key Ctrl+Y" "type Zuletzt$1" "dump" "${LAST_WAYS[RANDOM % ${#LAST_WAYS[@]}]}"
  fi
}

# cpu PID: user+system clock ticks of the process so far.
cpu() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }

# round SEED: one line "SEED WINDOW OUTCOME [detail]"; OUTCOME is ended, parted or FAIL.
round() {
  local seed=$1 w rtmp out rc pid t0 c0 c1 verdict="" f changed beat last="" since stuck=""
  rtmp="$(mktemp -d "${TMPDIR:-/tmp}/sv_keys.XXXXXX")"
  mkdir -p "$rtmp/home" "$rtmp/tmp" "$rtmp/out" && chmod 700 "$rtmp/tmp"
  if [ -n "$SCRIPT" ]; then cp "$SCRIPT" "$rtmp/script.txt"; else generate "$seed" >"$rtmp/script.txt"; fi
  w="$(sed -n '1s/^# window: //p' "$rtmp/script.txt")"; w="${w:-script}"
  # A copy of the run's new installation: what sorvanta-setup made, untouched by any start.
  if [ -n "${SV_TEMPLATE:-}" ]; then cp -a "$SV_TEMPLATE" "$rtmp/inst"
  else "$SV_SETUP" "$rtmp/inst" >/dev/null 2>&1; fi || { echo "$seed $w FAIL setup failed"; rm -rf "$rtmp"; return; }
  # Everything the program may write stays in the round's directory; no print queue is reachable.
  (cd "$rtmp/inst" && HOME="$rtmp/home" TMPDIR="$rtmp/tmp" XDG_RUNTIME_DIR="$rtmp/tmp" \
     SORVANTA_PDF_DIR="$rtmp/out" CUPS_SERVER="$rtmp/no-print-server" QT_QPA_PLATFORM=offscreen \
     exec "$OMBRAX" --play "$rtmp/script.txt" --beat "$rtmp/beat" >"$rtmp/output.txt" 2>&1) &
  pid=$!
  # The player rewrites the beat file each time the program waits for the user; a beat that
  # stays the same for HANG seconds is a program that stopped waiting for input.
  t0=$SECONDS since=$SECONDS
  while kill -0 "$pid" 2>/dev/null && ((SECONDS - t0 < DEADLINE)); do
    sleep 0.1
    beat="$(cat "$rtmp/beat" 2>/dev/null)"
    if [ "$beat" != "$last" ]; then last=$beat since=$SECONDS
    elif ((SECONDS - since >= HANG)); then stuck=1; break; fi
  done
  if kill -0 "$pid" 2>/dev/null; then
    if [ -n "$stuck" ]; then
      read -r _ f <<<"$last"
      if [ -n "$f" ]; then stuck="no wait for input for ${HANG} s at line $f"
      else stuck="no wait for input within ${HANG} s of the start"; fi
    else stuck="not ended after ${DEADLINE} s"; fi
    # Asleep or busy? A second of watching tells the two apart.
    c0=$(cpu "$pid"); sleep 1; c1=$(cpu "$pid")
    if ((c1 - c0 > 50)); then verdict="FAIL spin (busy, $stuck)"
    else verdict="FAIL hang (asleep, $stuck)"; fi
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  else
    wait "$pid"; rc=$?
    out="$(cat "$rtmp/output.txt")"
    if grep -qE 'ERROR: (Address|Leak|Thread|Memory)Sanitizer|runtime error:' <<<"$out"; then
      verdict="FAIL sanitizer report"
    elif ((rc >= 128)); then verdict="FAIL crash (signal $((rc - 128)))"
    elif ((rc == 0)); then verdict="ended"
    elif ((rc == 3)) && f="$(grep -m1 -o '^play: line [0-9]*' <<<"$out")"; then
      verdict="parted at line ${f#play: line }"
    else verdict="FAIL exit code $rc"; fi
    # A start alone writes no table; when the round wrote or made one, every index must be sound.
    changed=1
    [ -n "${SV_TEMPLATE:-}" ] && ! diff -rq "$SV_TEMPLATE" "$rtmp/inst" 2>/dev/null | grep -qE '\.(dbf|dbt)( differ|$)' && changed=""
    [ -n "$changed" ] && for f in "$rtmp"/inst/daten/*.ntx; do
      [ -e "$f" ] || continue
      "$RTCLI" ntx --data "$rtmp/inst/daten" --check "$(basename "$f")" >/dev/null 2>&1 ||
        { verdict="FAIL damaged index $(basename "$f")"; break; }
    done
    # Every table the round wrote is read whole, and holds only what the round typed or the
    # program writes itself.
    if [ -n "$changed" ] && [ -n "${SV_BASE:-}" ] && [ "${verdict:0:4}" != FAIL ]; then
      f="$(python3 "$_here/foreign_data.py" "$RTCLI" "$SV_TEMPLATE" "$SV_BASE" "$rtmp/inst" "$rtmp/script.txt" \
             "$_here/program_words.txt" 2>&1)" || verdict="FAIL ${f:-data check failed}"
    fi
    # The last word typed and not left: when the window's entry showed it before the way out (the
    # keys may have left for another window with such an entry), its table holds it.
    read -r f t title <<<"${JUDGE[$w]:-}"
    if [ -n "$t" ] && [ "$verdict" = ended ] && grep -qx "$f=Zuletzt$seed *" <<<"$out" &&
       [ "$(grep -m1 '^@dialog ' <<<"$out")" = "@dialog $title" ] &&
       ! "$RTCLI" dump --data "$rtmp/inst/daten" "$t" 2>/dev/null | grep -q "Zuletzt$seed"; then
      verdict="FAIL typed and not left: Zuletzt$seed in $f, then '$(tail -1 "$rtmp/script.txt")': not in $t"
    fi
    # Every runtime error the user meets is logged: an error dialog is a fault, as a crash is.
    if [ -s "$rtmp/inst/sorvanta-error.log" ] && [ "${verdict:0:4}" != FAIL ]; then
      verdict="FAIL error dialog: $(grep -m1 '^Message:' "$rtmp/inst/sorvanta-error.log" | cut -c10-)"
    fi
  fi
  echo "$seed $w $verdict"
  if [ "${verdict:0:4}" = FAIL ]; then
    {
      if [ -n "$SCRIPT" ]; then echo "--- $verdict; again with: $0 --script $SCRIPT"
      else echo "--- seed $seed: $verdict; again with: $0 --seed $seed"; fi
      echo "--- script:"; cat -n "$rtmp/script.txt"
      echo "--- output:"; tail -20 "$rtmp/output.txt"
      [ -s "$rtmp/inst/sorvanta-error.log" ] && { echo "--- error log:"; head -40 "$rtmp/inst/sorvanta-error.log"; }
    } >&2
    if [ -n "$KEEP" ]; then cp "$rtmp/script.txt" "$KEEP/seed-$seed.play"; fi
  fi
  rm -rf "$rtmp"
}

if [ -n "$ROUND" ]; then round "$ROUND"; exit 0; fi

for p in "$OMBRAX" "$SV_SETUP" "$RTCLI"; do [ -x "$p" ] || { echo "missing: $p" >&2; exit 2; }; done
run="$(mktemp -d "${TMPDIR:-/tmp}/sv_keys_run.XXXXXX")"
trap 'rm -rf "$run"' EXIT
"$SV_SETUP" "$run/inst" >/dev/null || { echo "sorvanta-setup failed" >&2; exit 2; }
export SV_TEMPLATE="$run/inst" SV_BASE="$run/base"
# The new installation's dumps and words, once for all rounds.
python3 "$_here/foreign_data.py" "$RTCLI" "$SV_TEMPLATE" "$SV_BASE" "$SV_TEMPLATE" /dev/null "$_here/program_words.txt" ||
  { echo "cannot read the new installation's tables" >&2; exit 2; }
results="$(seq "$FIRST" $((FIRST + ROUNDS - 1)) | xargs -P "$JOBS" -I{} "$0" --hang "$HANG" --deadline "$DEADLINE" \
  ${KEEP:+--keep "$KEEP"} ${SCRIPT:+--script "$SCRIPT"} ${WINDOW:+--window "$WINDOW"} --round {} |
  tee -a "${SV_RESULTS:-/dev/null}")"
ended=$(grep -c '^[0-9]* [a-z]* ended' <<<"$results"); parted=$(grep -c '^[0-9]* [a-z]* parted' <<<"$results")
failed=$(grep -c ' FAIL' <<<"$results")
what="$ROUNDS rounds from seed $FIRST"; [ -z "$SCRIPT" ] || what="the script $SCRIPT"
echo "random keys: $what: $ended ended, $parted parted (play: line N), $failed failed"
# The reach: per window, the rounds that played all their lines (ended) of all its rounds.
awk '{ n[$2]++; if ($3 == "ended") e[$2]++; if ($3 == "FAIL") f[$2]++ }
     END { for (w in n) printf "  %-10s %6d rounds, %6d played all lines (%3d%%), %d failed\n", w, n[w], e[w], 100 * e[w] / n[w], f[w] }' \
  <<<"$results" | sort
grep ' FAIL' <<<"$results" | sort -n
played=$(grep -c . <<<"$results")
((played == ROUNDS)) || { echo "only $played of $ROUNDS rounds reported an outcome" >&2; exit 1; }
((failed == 0))
