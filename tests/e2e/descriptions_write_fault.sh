# F10 in the description editor met by a full disk or a write error at each file operation it makes
# (the typed row written into the work copy, the table written anew): no error dialog, the user is
# told, the editor stays with the typing, and the next F10 stores the typed row once.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
BEFORE="$E2E_TMP/before"
cp -a "$INST" "$BEFORE"
typed() { "$SVCLI" rows "$DATA" s_art | grep -c "Art-Nr.:QQ" || true; }

# Line 7 is the first F10 (line 10's dump shows a word the editor left open); the next F10 closes that
# word, or stores again.
script="$E2E_TMP/f10.txt"
cat >"$script" <<'P'
press Formulare
press Masken
press Bearbeiten
focus TEXT
key End
type QQ
key F10
maybe OK A C H T U N G
maybe Abbrechen Fehler
dump
key F10
key F10
maybe No sofort beenden
P
ops="$E2E_TMP/ops"
rm -rf "$INST"; cp -a "$BEFORE" "$INST"
SORVANTA_COUNT_WRITES="$ops" play <"$script"
expect_rc 0
[ "$(typed)" = 1 ] || fail "with room the typed row is not stored once"
from=$(awk '$2 == "play" && $3 == 7 { print $1; exit }' "$ops")
to=$(awk '$2 == "play" && $3 > 7 { print $1; exit }' "$ops")
[ -n "$from" ] && [ -n "$to" ] && [ "$to" -gt "$from" ] || fail "F10 writes nothing ($from..$to)"
echo "F10: operations $from..$to"

clean="$E2E_TMP/clean"
cp "$ops" "$clean"
# A full disk refuses only writes; a write error meets every operation.
points() { awk -v f="$from" -v t="$to" -v k="$1" '$1 > f && $1 <= t && ($2 == k || (k == "" && $2 != "play" && $2 != "save")) { print $1 }' "$clean" | sort -un; }
stored="$(awk '$2 == "renamed" && $3 ~ /s_art\.dbf$/ { print $1; exit }' "$clean")"
[ -n "$stored" ] || fail "F10 did not replace s_art.dbf"
met=0
for kind in SORVANTA_FULL_DISK_ONCE_AT SORVANTA_WRITE_ERROR_ONCE_AT; do
  [ "$kind" = SORVANTA_FULL_DISK_ONCE_AT ] && only=write || only=
  for n in $(points "$only"); do
    rm -rf "$INST" "$ops"; cp -a "$BEFORE" "$INST"
    export SORVANTA_COUNT_WRITES="$ops" "$kind=$n"
    play <"$script"
    unset SORVANTA_COUNT_WRITES "$kind"
    at="$(awk '$2 == "fault" { print $1; exit }' "$ops")"
    [ -n "$at" ] && [ "$at" -le "$to" ] || continue
    met=$((met + 1))
    where="$kind at $at ($(awk -v n="$at" '$1 == n && $2 != "fault" { print $2, $3; exit }' "$ops"))"
    [ -n "${E2E_SHOW:-}" ] && { echo "== $where"; grep -E "^@box|^@label Die|^@dialog" <<<"$OUT" || true; }
    [ "$RC" -eq 0 ] || fail "$where: exit code $RC"
    ! grep -q "^@box Fehler" <<<"$OUT" || fail "$where: the error dialog"
    # Once the table is replaced the save is done: what fails after it is the save's own tidying.
    [ "$at" -gt "$stored" ] || grep -qE "^@box A C H T U N G ! \| .*s_art|^@label .*Die Änderungen bleiben im Editor" <<<"$OUT" ||
      fail "$where: nobody was told"
    [ "$(typed)" = 1 ] || fail "$where: the typed row is stored $(typed) times"
  done
done
[ "$met" -gt 0 ] || fail "no fault met F10"
echo "$met faults"
pass
