# Sourced after lib.sh by the scripts that fail a save anywhere in its command (see after_commit).
AC_TABLES="best vv auftr art kbbuch ogbuch kbtext serie"
# The records a user sees, in record order: one the undo of a failed save marked deleted (kept
# until a pack) is not among them.
ac_state() {
  local t
  for t in $AC_TABLES; do
    echo "== $t"; dump "$t" 2>&1 | grep -vE "^(Table|Records): |^[0-9]+ \*\|" | sed -E 's/^[0-9]+  \|/|/' || true
  done
}

# The question of F10 in the case window, where a script's F10 again goes when the save went through.
AC_END="Programm sofort beenden. | "

# ac_run KIND N: the script on a fresh copy of the installation, with the fault KIND (the name of
# its variable) at file operation N. Sets AC_FIRED to the operation the fault met, empty when none.
ac_run() {
  rm -rf "$INST" "$E2E_TMP/ac_ops"; cp -a "$AC_BEFORE" "$INST"
  export SORVANTA_COUNT_WRITES="$E2E_TMP/ac_ops" "$1=$2"
  play <"$AC_SCRIPT"
  unset SORVANTA_COUNT_WRITES "$1"
  AC_FIRED="$(awk '$2 == "fault" { print $1; exit }' "$E2E_TMP/ac_ops")"
}

# after_commit NAME < SCRIPT: the save path NAME, from the installation as it stands.
after_commit() {
  local name=$1 want n end kind i runs=0 told=0 ops="$E2E_TMP/ac_ops"
  AC_SCRIPT="$E2E_TMP/ac_$name.txt" AC_BEFORE="$E2E_TMP/ac_before"
  # The player answers what the script leaves open: the message a run meets is judged below.
  { echo "boxes 1"; cat; } >"$AC_SCRIPT"
  rm -rf "$AC_BEFORE"; cp -a "$INST" "$AC_BEFORE"
  rm -f "$ops"
  SORVANTA_COUNT_WRITES="$ops" play <"$AC_SCRIPT"
  expect_rc 0
  ! grep -E "^@box .*\(any\)$" <<<"$OUT" | grep -v "^@box $AC_END" || fail "$name: a box the script does not answer"
  want="$(ac_state)"
  # From the save's commit (its journal emptied once the tables hold the save) to the next command
  # of the script.
  AC_FROM="$(awk '$2 == "save" { s = 1 } s && $2 == "truncate" && $3 ~ /\.svjrn$/ { print $1; exit }' "$ops")"
  [ -n "$AC_FROM" ] || fail "$name: no save was committed"
  end="$(awk -v c="$AC_FROM" '$1 >= c && $2 == "play" { print $1; exit }' "$ops")"
  [ -n "$end" ] || fail "$name: no command follows the one that saved"
  # Up to the commit, the points spread from the start of the command that saves: the save fails,
  # the window stays, and the script's next steps store what was typed.
  local start fired failed=0
  start="$(awk '$2 == "play" { p = $1 } $2 == "save" { print p; exit }' "$ops")"
  for kind in SORVANTA_FULL_DISK_ONCE_AT SORVANTA_WRITE_ERROR_ONCE_AT; do
    fired=""
    for ((i = 0; i < ${AC_BEFORE_POINTS:-0}; i++)); do
      n=$((start + 1 + i * (AC_FROM - start) / AC_BEFORE_POINTS))
      ac_run "$kind" "$n"
      # Met where an earlier point met it, or only after the commit: nothing new.
      [ -n "$AC_FIRED" ] && [ "$AC_FIRED" != "$fired" ] && [ "$AC_FIRED" -le "$AC_FROM" ] || continue
      fired=$AC_FIRED failed=$((failed + 1))
      local at="$name, $kind at $AC_FIRED, before the commit at $AC_FROM"
      [ "$RC" -eq 0 ] || fail "$at: exit code $RC"
      [ -z "$(find "$INST" -name '*.svjrn' -size +0)" ] || fail "$at: a journal was left"
      local got; got="$(ac_state)"
      [ "$got" = "$want" ] || { OUT="$(diff <(echo "$want") <(echo "$got") || true)
$OUT"; fail "$at: the tables are not as with room on the disk"; }
    done
  done
  [ "${AC_BEFORE_POINTS:-0}" -eq 0 ] || [ "$failed" -gt 0 ] || fail "$name: no fault met the save before its commit"
  # AC_AFTER=skip: a row another table plays after its commit.
  local after="SORVANTA_FULL_DISK_ONCE_AT SORVANTA_WRITE_ERROR_ONCE_AT"
  [ "${AC_AFTER:-}" != skip ] || after=""
  for kind in $after; do
    n=$((AC_FROM + 1))
    while [ "$n" -le "$end" ]; do
      ac_run "$kind" "$n"
      # Met in a later command: the operations after the commit are done with.
      [ -z "$AC_FIRED" ] || [ "$AC_FIRED" -le "$end" ] || break
      [ -z "$AC_FIRED" ] || runs=$((runs + 1))
      local at="$name, $kind at ${AC_FIRED:-$n} (commit at $AC_FROM)"
      [ "$RC" -eq 0 ] || fail "$at: exit code $RC"
      ! grep -qE "^@box Fehler|nicht gespeichert|kann nicht geschrieben werden" <<<"$OUT" || fail "$at: reported as a failure"
      # The boxes the script leaves to the player: that the save was stored and what failed after,
      # or that a table could not be closed.
      ! grep -E "^@box .*\(any\)$" <<<"$OUT" | grep -v "^@box $AC_END" | grep -vE "^@box (Gespeichert \| .+\. Danach .+|Hinweis \| Die Tabelle .+ konnte nicht geschlossen werden): .+ -> OK \(any\)$" \
        || fail "$at: a box that the save with room does not show"
      grep -q "^@box Gespeichert " <<<"$OUT" && told=$((told + 1))
      [ -z "$(find "$INST" -name '*.svjrn' -size +0)" ] || fail "$at: a journal was left"
      local got; got="$(ac_state)"
      [ "$got" = "$want" ] || { OUT="$(diff <(echo "$want") <(echo "$got") || true)"; fail "$at: the tables are not as with room on the disk"; }
      # Not met at all: the same.
      [ -n "$AC_FIRED" ] || break
      n=$((AC_FIRED + 1))
    done
  done
  [ "$runs" -gt 0 ] || [ "${AC_AFTER:-}" = none ] || [ "${AC_AFTER:-}" = skip ] || fail "$name: no fault met the work after the commit"
  echo "$name: $failed faults before the commit, $runs after it, $told of them told"
  AC_TOLD=$told
  AC_BEFORE_POINTS=0 AC_AFTER=""
}

