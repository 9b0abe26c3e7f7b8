# Sourced after lib.sh: one step of a play met by a full disk or a write error at each file operation
# it makes.
#
# each_fault SCRIPT LINE CHECK: plays SCRIPT (a file) on the installation saved in BEFORE, counting
# its file operations; then once per operation of script line LINE with a full disk there (writes
# only) and once with a write error there, each from BEFORE again. After each play that met its
# fault within the line, CHECK runs with AT (the operation that failed) and WHERE (what the fault
# met, for its messages) set; after the clean play, with AT empty. Fails when no fault met the line.
each_fault() {
  local script=$1 line=$2 check=$3 ops="$E2E_TMP/ops" clean="$E2E_TMP/ops.clean" from to kind n met=0 only
  rm -rf "$INST" "$ops"; cp -a "$BEFORE" "$INST"
  SORVANTA_COUNT_WRITES="$ops" play <"$script"
  AT="" WHERE="with room"
  "$check"
  from=$(awk -v l="$line" '$2 == "play" && $3 == l { print $1; exit }' "$ops")
  to=$(awk -v l="$line" '$2 == "play" && $3 > l { print $1; exit }' "$ops")
  [ -n "$from" ] && [ -n "$to" ] && [ "$to" -gt "$from" ] || fail "line $line writes nothing ($from..$to)"
  mv "$ops" "$clean"
  for kind in SORVANTA_FULL_DISK_ONCE_AT SORVANTA_WRITE_ERROR_ONCE_AT; do
    [ "$kind" = SORVANTA_FULL_DISK_ONCE_AT ] && only=write || only=
    for n in $(awk -v f="$from" -v t="$to" -v k="$only" \
      '$1 > f && $1 <= t && ($2 == k || (k == "" && $2 != "play" && $2 != "save")) { print $1 }' "$clean" | sort -un); do
      rm -rf "$INST" "$ops"; cp -a "$BEFORE" "$INST"
      export SORVANTA_COUNT_WRITES="$ops" "$kind=$n"
      play <"$script"
      unset SORVANTA_COUNT_WRITES "$kind"
      AT="$(awk '$2 == "fault" { print $1; exit }' "$ops")"
      # A fault that found no operation of its kind in the line fell elsewhere.
      [ -n "$AT" ] && [ "$AT" -le "$to" ] || continue
      met=$((met + 1))
      WHERE="$kind at $AT ($(awk -v n="$AT" '$1 == n && $2 != "fault" { print $2, $3; exit }' "$ops"))"
      [ -n "${E2E_SHOW:-}" ] && { echo "== $WHERE"; grep -E "^@box|^@label Die|^@dialog" <<<"$OUT" || true; }
      [ "$RC" -eq 0 ] || fail "$WHERE: exit code $RC"
      ! grep -q "^@box Fehler" <<<"$OUT" || fail "$WHERE: the error dialog"
      "$check"
    done
  done
  [ "$met" -gt 0 ] || fail "no fault met line $line"
  echo "line $line: operations $from..$to, $met faults"
}
