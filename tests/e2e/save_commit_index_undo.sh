# A write error at each file operation of a save's commit (the tables and indexes being written),
# taken back and the save made again with the next F10: every index the save writes is sound and
# holds exactly the keys of its table, and the next start says nothing of a damaged index. The
# invoice's changed line and the cash book's deleted booking.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"

# Each index the commit wrote, checked against its table (the table of the same save written just
# before it: "<table>.dbf" among the operations).
sound() {
  local ops=$1 at=$2 x t
  for x in $(awk '$2 == "write" && $3 ~ /\.ntx$/ { print $3 }' "$ops" | sort -u); do
    x=$(basename "$x" .ntx)
    case $x in
      xaufauf) t=auftr ;; xkbbuch) t=kbbuch ;; xauftrnr) t=best ;; xart*) t=art ;; *) continue ;;
    esac
    "$RTCLI" ntx --data "$DATA" --check --table "$t" "$x" >"$E2E_TMP/check" 2>&1 \
      || { OUT="$(cat "$E2E_TMP/check")"; fail "$at: $x out of step with $t"; }
  done
}

# commit_table NAME < SCRIPT: the save of SCRIPT with a write error at each operation between the
# journal written and emptied.
commit_table() {
  local name=$1 script="$E2E_TMP/commit_$1.txt" ops="$E2E_TMP/commit_ops" before="$E2E_TMP/commit_before" from to n met=0
  { echo "boxes 1"; echo "maybe No sofort beenden"; cat; } >"$script"
  rm -rf "$before"; cp -a "$INST" "$before"
  rm -f "$ops"; SORVANTA_COUNT_WRITES="$ops" play <"$script"
  expect_rc 0
  from=$(awk '$2 == "save" { s = 1 } s && $2 == "sync" && $3 ~ /\.svjrn$/ { print $1; exit }' "$ops")
  to=$(awk -v f="$from" '$1 > f && $2 == "truncate" && $3 ~ /\.svjrn$/ { print $1; exit }' "$ops")
  [ -n "$from" ] && [ -n "$to" ] || fail "$name: no save was committed"
  for ((n = from + 1; n < to; n++)); do
    rm -rf "$INST" "$ops"; cp -a "$before" "$INST"
    SORVANTA_COUNT_WRITES="$ops" SORVANTA_WRITE_ERROR_ONCE_AT=$n play <"$script"
    local at="$name, write error at $n (commit $from..$to)"
    [ "$RC" -eq 0 ] || fail "$at: exit code $RC"
    grep -q "fault" "$ops" || continue
    met=$((met + 1))
    sound "$ops" "$at"
    printf 'boxes 1\nanswer Yes\nkey F10\n' | play
    expect_no_text "beschädigt"
  done
  [ "$met" -gt 0 ] || fail "$name: no fault met the commit"
  echo "$name: $met faults"
}

new_installation
invoice_fixture
# The invoice's second line: its quantity and price changed.
commit_table invoice <<'P'
key Alt+R
press Rechnung erstellen
key Down
key Down
key Right
key Right
key Right
key Right
type 2,5
key Enter
type 100
key Tab
key F10
key F10
P

rm -rf "$INST"; new_installation
cashbook_fixture
commit_table cashbook <<'P'
press Kasse
key Ctrl+Del
key F10
key F10
P
pass
