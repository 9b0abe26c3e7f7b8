# A typed cell written to a window's work table outside its save (the invoice's price of a line,
# left with Tab), met by a full disk or a write error at each of its file operations: the user is
# told, the window stays, and the next steps (a move, F10) store the typed price with the rest as
# with room on the disk, never the price as it was before.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
invoice_fixture  # Sarg Eiche 1500.00, Urne Kupfer 80.50, Kerze 12.00
BEFORE="$E2E_TMP/before"
cp -a "$INST" "$BEFORE"

state() {
  local t
  for t in auftr best art; do echo "== $t"; dump "$t" | grep -E '^[0-9]+ ' | grep -vE '^[0-9]+ +\*' || true; done
}

# The price of the second line typed over; Tab (the step, line 11) writes it to the work table.
script="$E2E_TMP/price.txt"
cat >"$script" <<'P'
boxes 1
maybe No sofort beenden
key Alt+R
press Rechnung erstellen
key Down
key Right
key Right
key Right
key Right
type 7
key Tab
key Up
key Down
key F10
answer Yes
key F10
P
ops="$E2E_TMP/ops"
rm -rf "$INST"; cp -a "$BEFORE" "$INST"
SORVANTA_COUNT_WRITES="$ops" play <"$script"
expect_rc 0
want="$(state)"
grep -qE 'Urne Kupfer .*\| +7\.00\| +80\.50\|' <<<"$want" || { OUT="$want"; fail "with room the typed price is not stored"; }
from=$(awk '$2 == "play" && $3 == 11 { print $1; exit }' "$ops")
to=$(awk '$2 == "play" && $3 > 11 { print $1; exit }' "$ops")
[ -n "$from" ] && [ -n "$to" ] && [ "$to" -gt "$from" ] || fail "the step writes nothing ($from..$to)"

met=0
for kind in SORVANTA_FULL_DISK_ONCE_AT SORVANTA_WRITE_ERROR_ONCE_AT; do
  for ((n = from + 1; n <= to; n++)); do
    rm -rf "$INST" "$ops"; cp -a "$BEFORE" "$INST"
    export SORVANTA_COUNT_WRITES="$ops" "$kind=$n"
    play <"$script"
    unset SORVANTA_COUNT_WRITES "$kind"
    at="$(awk '$2 == "fault" { print $1; exit }' "$ops")"
    # A fault that found no write of its kind in the step fell elsewhere: not this table's row.
    [ -n "$at" ] && [ "$at" -le "$to" ] || continue
    met=$((met + 1))
    where="$kind at $at (the step: $from..$to)"
    [ "$RC" -eq 0 ] || fail "$where: exit code $RC"
    ! grep -q "^@box Fehler" <<<"$OUT" || fail "$where: the error dialog"
    grep -q "r_004711.dbf kann nicht geschrieben werden" <<<"$OUT" || fail "$where: nobody was told"
    got="$(state)"
    [ "$got" = "$want" ] || { OUT="$(diff <(echo "$want") <(echo "$got") || true)"; fail "$where: the tables are not as with room"; }
  done
done
[ "$met" -gt 0 ] || fail "no fault met the step"
echo "$met faults"
pass
