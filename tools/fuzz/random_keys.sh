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
#                  [--deadline SECONDS] [--keep DIR] [--window NAME] [--lines N]
# SV_RESULTS=FILE appends each round's line ("SEED WINDOW OUTCOME ...") to FILE as it ends.
set -uo pipefail
_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
_build="${SORVANTA_BUILD:-$_here/../../build}"
: "${OMBRAX:=$_build/src/app/ombrax}" "${SV_SETUP:=$_build/tools/sorvanta-setup/sorvanta-setup}"
: "${RTCLI:=$_build/tools/rtcli/rtcli}"
export OMBRAX SV_SETUP RTCLI

ROUNDS=20 FIRST=1 JOBS=4 HANG=10 DEADLINE=60 KEEP="" ROUND="" SCRIPT="" WINDOW="" LINES=""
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
    --lines) LINES="$2"; shift 2 ;;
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
WINDOWS=(case invoice articles series batch control policies addresses cashbook texts forms editor settings
         appointments)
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
  [settings]=$'press Formulare\npress Parameter'
  [appointments]=$'press Termine'
)
# The windows where the round's end can judge "typed and not left" (tests/e2e/typed_not_left.sh plays
# the same entries and ways out on a known record). The round ends with its own word typed into one
# entry or cell and never left, a `dump`, then a way out picked by the seed; the word (WORD in the
# lines) is "Zuletzt<seed>", or a number where the entry takes only numbers (NN: two digits of it).
#   J_TYPE   the lines that type WORD, alternatives split by "|" (the seed picks one): the record
#            the keys left, or a new one. A click, Tab or Enter reaches the entry; nothing leaves it.
#            The batch's row gets the case's order first: only its button writes, and only rows
#            with an order.
#   J_SHOWN  the dialog's title (a pattern, "*" only at its end: `uncover` closes the dialogs over it)
#            and the dump's line that must show WORD before the way out
#   J_TABLE  the table ("*": what the title's "*" stands for) and an extended regular expression
#            of its dump (rtcli) that holds WORD
#   J_SKIP   a dump line (an extended regular expression) that keeps the round from being judged,
#            and why: a row the window writes only without it
#   J_WAYS   the ways out: LINES=store (WORD stored, no box), =ask (the next box asks whether to save:
#            Yes stores, No drops), =quit (the next box asks whether to end the program: Yes stores,
#            No keeps the window, which the round does not judge), =drop (WORD never stored: Esc
#            undoes an open cell)
declare -A J_TYPE=(
  [case]=$'focus vorname\nkey Home\nkey Ctrl+Y\ntype WORD'
  [invoice]=$'mark browse 1\nkey Tab\nkey Home\nkey Ctrl+Y\ntype WORD'
  [batch]=$'mark browse 1\nkey Tab\nkey Tab\nkey Tab\nkey Tab\ntype 4711\nkey Shift+Tab\nkey Shift+Tab\nkey Shift+Tab\nkey Home\nkey Ctrl+Y\ntype WORD'
  [articles]=$'focus bez\nkey Home\nkey Ctrl+Y\ntype WORD|press Neu\ntype 9NN\nkey Tab\ntype WORD'
  [series]=$'focus &bZ1\nkey Home\nkey Ctrl+Y\ntype WORD|press Neu\ntype NN\nkey Tab\ntype 400\nkey Tab\ntype WORD'
  [policies]=$'focus name1\nkey Home\nkey Ctrl+Y\ntype WORD'
  [addresses]=$'focus name1\nkey Home\nkey Ctrl+Y\ntype WORD|press Neu\nfocus verskz\ntype XNN\nfocus name1\ntype WORD'
  [cashbook]=$'mark browse 1\ntype 03.MM\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Home\nkey Ctrl+Y\ntype WORD'
  [texts]=$'press Neu\ntype NN\nkey Tab\ntype WORD'
  [forms]=$'focus nRNr\nkey Home\nkey Shift+End\ntype WORD'
  [editor]=$'focus TEXT\nkey Home\nkey Ctrl+Y\ntype WORD'
  [settings]=$'focus TEXTPROG\nkey Home\nkey Shift+End\ntype WORD'
  [appointments]=$'press Neu\ntype 01022025\nkey Tab\ntype WORD'
)
declare -A J_SHOWN=(
  [case]="Sorvanta  -  *|vorname"
  [invoice]="Rechnung|@cell Bezeichnung"
  [batch]="Stapelverarbeitung|@cell Bezeichnung"
  [articles]="Eingabe/Änderung von Artikeln/Leistungen|bez"
  [series]="Eingabe/Änderung von Artikel-Serien|&bZ1"
  [policies]="Versicherungsanschreiben zu Auftrag*|name1"
  [addresses]="Eingabe/Änderung von Versicherungs-Adressen|name1"
  [cashbook]="K a s s e n b u c h|@cell Text"
  [texts]="Eingabe/Änderung von Standardtexten für die Kasse|@cell Text"
  [forms]="F O R M U L A R - Verwaltung*|nRNr"
  [editor]="Eingabe/Änderung von: *|TEXT"
  [settings]="Datensatz bearbeiten|TEXTPROG"
  [appointments]="Eingabe/Änderung von Terminen|tx"
)
declare -A J_TABLE=(
  [case]="best WORD"
  [invoice]="auftr WORD"
  [batch]="auftr WORD"
  [articles]="art WORD"
  [series]="serie WORD"
  [policies]="vv WORD"
  [addresses]="vers WORD"
  [cashbook]="kbbuch WORD"
  [texts]="kbtext WORD"
  [forms]="mwstdat \| *WORD\|"
  [editor]="* WORD"
  [settings]="mwstdat WORD"
  [appointments]="term WORD"
)
declare -A J_SKIP=([policies]="^bb= *\*|the row is marked deleted")
declare -A J_WAYS=(
  [case]="key F10=quit|close=quit|key Esc=quit"
  [invoice]="key F10=store|close=store|key Esc=drop"
  [batch]="press Aufträge übernehmen=store"
  [articles]="key F10=store|close=store|key Esc=store"
  [series]="key F10=store|close=store|key Esc=ask"
  [policies]="key F10=store|close=store|press OK=store|key Esc=ask"
  [addresses]="key F10=store|close=store|key Esc=store"
  [cashbook]="key F10=store|close=store"
  [texts]="key F10=store|close=store|press OK=store|key Esc=ask"
  [forms]="key F10=store|close=store|press OK=store|key Esc=store"
  [editor]="key F10=store|close=store"
  [settings]="key F10=store|close=store|key Esc=store"
  [appointments]="key F10=store|close=store|press OK=store|key Esc=store"
)
# word WINDOW SEED: the round's word. The invoice-number spin takes year digit, month and number.
word() {
  case $1 in
    forms) echo "$(date +%y%m | cut -c2-)$(($2 % 50 + 50))" ;;
    *) echo "Zuletzt$2" ;;
  esac
}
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
  n=$((10 + RANDOM % 51)); n=${LINES:-$n}
  for ((i = 0; i < n; i++)); do
    r=$((RANDOM % 100))
    if ((r < 78)); then echo "key ${KEYS[RANDOM % ${#KEYS[@]}]}"
    else echo "type ${WORDS[RANDOM % ${#WORDS[@]}]}"; fi
  done
  if [ -n "${J_TYPE[$w]:-}" ]; then
    local ways way v typing
    v="$(word "$w" "$1")"
    typing="${J_TYPE[$w]}" ways=()
    while [[ $typing == *'|'* ]]; do ways+=("${typing%%|*}"); typing="${typing#*|}"; done
    ways+=("$typing")
    typing="${ways[RANDOM % ${#ways[@]}]}"
    typing="${typing//WORD/$v}"; typing="${typing//NN/$(printf %02d $(($1 % 100)))}"
    IFS='|' read -ra ways <<<"${J_WAYS[$w]}"
    way="${ways[RANDOM % ${#ways[@]}]}"
    # Dialogs the keys left open over the window (a search, the help) are closed first.
    printf 'uncover %s\n' "${J_SHOWN[$w]%%|*}" "${J_SHOWN[$w]%%|*}"
    echo "${typing//MM/$(date +%m.%Y)}"
    echo "dump"
    echo "# judge: $v ${way#*=}"
    echo "${way%=*}"
    # What shows after the way out: the window below, or one that refuses the way out.
    [ "$w" = case ] || echo "dump"
  fi
}

# cpu PID: user+system clock ticks of the process so far.
cpu() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }

# judge: the round's word typed and not left (a "# judge: WORD WAY" line in the script, after the
# dump): sets `judged` to "judged", to "not judged: why" when the round cannot tell (the keys left
# the window, the entry does not show the word, a box came that the way out does not expect), or
# `verdict` to a failure. Uses w, seed, rtmp, verdict and out of round.
judge() {
  local v way at after below title shown name value boxes answer table re expect
  read -r _ _ v way <<<"$(grep -m1 '^# judge: ' "$rtmp/script.txt")"
  [ -n "$v" ] || return 0
  at="$(grep -n -m1 '^# judge: ' "$rtmp/script.txt" | cut -d: -f1)"
  if [ "$verdict" != ended ]; then
    f="$(grep -m1 '^play: line ' <<<"$out")"
    judged="not judged: ${f:-$verdict}"
    return 0
  fi
  # The dump (the script's only one) and what the player printed after it.
  title="$(grep -m1 '^@dialog ' <<<"$out")"; title="${title#@dialog }"
  IFS='|' read -r shown name <<<"${J_SHOWN[$w]}"
  # shellcheck disable=SC2053
  [[ "$title" == $shown ]] || { judged="not judged: the dump shows the window '$title'"; return 0; }
  value="$(sed -n '/^@dialog /,/^@box \|^@choose /p' <<<"$out" | awk -v n="$name=" 'index($0, n) == 1 { print substr($0, length(n) + 1); exit }')"
  value="${value#"${value%%[! ]*}"}"; value="${value%"${value##*[! ]}"}"
  [ "$value" = "$v" ] || { judged="not judged: $name shows '$value'"; return 0; }
  if [ -n "${J_SKIP[$w]:-}" ] && sed -n '/^@dialog /,/^@box \|^@choose \|^@dialog /p' <<<"$out" | grep -E "${J_SKIP[$w]%%|*}" >/dev/null; then
    judged="not judged: ${J_SKIP[$w]#*|}"; return 0
  fi
  boxes="$(sed -n '/^@dialog /,$p' <<<"$out" | grep -E '^@(box|choose) ')"
  expect=$way
  if [ "$way" = ask ] || [ "$way" = quit ]; then
    answer="$(head -1 <<<"$boxes")"
    case "$answer" in
      *" -> Yes"*) expect=store ;;
      *" -> No"*) [ "$way" = ask ] || { judged="not judged: the window stays after No"; return 0; }; expect=drop ;;
      "") judged="not judged: no question on the way out"; return 0 ;;
      *) judged="not judged: ${answer#@}"; return 0 ;;
    esac
    boxes="$(tail -n +2 <<<"$boxes")"
  fi
  [ -z "$boxes" ] || { judged="not judged: $(head -1 <<<"$boxes" | cut -c2-)"; return 0; }
  read -r table re <<<"${J_TABLE[$w]}"
  [ "$table" != "*" ] || table="${title#"${shown%\*}"}"
  after="$(grep '^@dialog ' <<<"$out" | sed -n '2s/^@dialog //p')"
  judged="judged"
  # grep reads the whole dump: -q would end the pipe early and fail it.
  if "$RTCLI" dump --data "$rtmp/inst/daten" "$table" 2>/dev/null | grep -E "${re//WORD/$v}" >/dev/null; then
    [ "$expect" = store ] || verdict="FAIL typed and not left: $v in $name, then '$(sed -n "$((at + 1))p" "$rtmp/script.txt")': in $table"
  elif [ "$expect" = store ]; then
    # A window other than its own or the one below it: the way out was refused with a word.
    case "$w" in editor | settings) below=forms ;; texts) below=cashbook ;; *) below=case ;; esac
    below="${J_SHOWN[$below]%%|*}"
    # shellcheck disable=SC2053
    if [ -n "$after" ] && [[ "$after" != $shown ]] && [[ "$after" != $below ]]; then
      judged="not judged: the way out opened '$after'"
    else
      verdict="FAIL typed and not left: $v in $name, then '$(sed -n "$((at + 1))p" "$rtmp/script.txt")': not in $table"
    fi
  fi
}

# round SEED: one line "SEED WINDOW OUTCOME [detail]"; OUTCOME is ended, parted or FAIL.
round() {
  local seed=$1 w rtmp out rc pid t0 c0 c1 verdict="" f changed beat last="" since stuck="" judged=""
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
  # stays the same for HANG seconds is a program that stopped waiting for input. The start, before
  # the first beat, has the whole deadline: a loaded machine starts slowly.
  t0=$SECONDS since=$SECONDS
  while kill -0 "$pid" 2>/dev/null && ((SECONDS - t0 < DEADLINE)); do
    sleep 0.1
    beat="$(cat "$rtmp/beat" 2>/dev/null)"
    if [ "$beat" != "$last" ]; then last=$beat since=$SECONDS
    elif [ -n "$last" ] && ((SECONDS - since >= HANG)); then stuck=1; break; fi
  done
  if kill -0 "$pid" 2>/dev/null; then
    if [ -n "$stuck" ]; then
      read -r _ f <<<"$last"
      stuck="no wait for input for ${HANG} s at line ${f:-?}"
    elif [ -z "$last" ]; then stuck="no wait for input within ${DEADLINE} s of the start"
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
    [ "${verdict:0:4}" = FAIL ] || judge
    # Every runtime error the user meets is logged: an error dialog is a fault, as a crash is.
    if [ -s "$rtmp/inst/sorvanta-error.log" ] && [ "${verdict:0:4}" != FAIL ]; then
      verdict="FAIL error dialog: $(grep -m1 '^Message:' "$rtmp/inst/sorvanta-error.log" | cut -c10-)"
    fi
  fi
  echo "$seed $w $verdict${judged:+ | $judged}"
  if [ "${verdict:0:4}" = FAIL ]; then
    {
      if [ -n "$SCRIPT" ]; then echo "--- $verdict; again with: $0 --script $SCRIPT"
      else echo "--- seed $seed: $verdict; again with: $0 --seed $seed${WINDOW:+ --window $WINDOW}${LINES:+ --lines $LINES}"; fi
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
  ${KEEP:+--keep "$KEEP"} ${SCRIPT:+--script "$SCRIPT"} ${WINDOW:+--window "$WINDOW"} ${LINES:+--lines "$LINES"} --round {} |
  tee -a "${SV_RESULTS:-/dev/null}")"
ended=$(grep -c '^[0-9]* [a-z]* ended' <<<"$results"); parted=$(grep -c '^[0-9]* [a-z]* parted' <<<"$results")
failed=$(grep -c ' FAIL' <<<"$results"); judged=$(grep -c ' | judged$' <<<"$results")
what="$ROUNDS rounds from seed $FIRST"; [ -z "$SCRIPT" ] || what="the script $SCRIPT"
echo "random keys: $what: $ended ended, $parted parted (play: line N), $failed failed, $judged judged"
# The reach: per window, the rounds that played all their lines (ended) of all its rounds; where the
# round's end types a word of its own, how many rounds judged it and how many could not.
awk '{ n[$2]++; if ($3 == "ended") e[$2]++; if ($3 == "FAIL") f[$2]++
       if ($0 ~ / \| judged$/) j[$2]++; else if ($0 ~ / \| not judged: /) u[$2]++ }
     END { for (w in n) printf "  %-12s %6d rounds, %6d played all lines (%3d%%), %d failed%s\n", w, n[w], e[w],
             100 * e[w] / n[w], f[w], (w in j || w in u) ? sprintf(", %d judged, %d not judged", j[w], u[w]) : "" }' \
  <<<"$results" | sort
grep ' FAIL' <<<"$results" | sort -n
played=$(grep -c . <<<"$results")
((played == ROUNDS)) || { echo "only $played of $ROUNDS rounds reported an outcome" >&2; exit 1; }
((failed == 0))
