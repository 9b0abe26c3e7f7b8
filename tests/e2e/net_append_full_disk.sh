# In network operation a new article's F10 meets a full disk at each file operation of its store
# that makes a file longer, the disk taking nothing, one byte or a part of the record first: the
# window stays with the typing and says so; a second workstation, open since before the fault, then
# stores an article of its own; the first desk's next F10, with room again, stores its article.
# Both articles are on disk once, the indexes fit the table, and neither desk takes it for damaged.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
network_operation
BEFORE="$E2E_TMP/before"
cp -a "$INST" "$BEFORE"

# desk TAG NUMBER: the articles window opened, held until told, a new article typed and stored;
# A (the desk the fault meets) is held after its F10 and stores again.
desk() {
  echo "key Alt+R
press Artikel/Leistungen
wait $SIG/$1_new
press Neu
type $2
key Tab
type Desk $1
key Tab
key F10"
  # With room A's window is closed by then: that F10 ends the program.
  [ "$1" = B ] || echo "maybe OK nicht gespeichert
wait $SIG/A_again
maybe Yes sofort beenden
key F10"
}

rows() { dump art 2>&1 | grep -E '^[0-9]+ +\||beschädigt|damaged' | sed -E 's/^[0-9]+ +\|/|/' | sort || true; }

# round [VAR=VALUE...]: B opens the window and waits; A (with the fault in its environment) stores
# and is held; B stores; A stores again. Leaves A's output in OUT.
round() {
  rm -rf "$INST" "$SIG"; mkdir -p "$SIG"; cp -a "$BEFORE" "$INST"
  bg_play B < <(desk B 300)
  reach B B_new
  local v
  for v in "$@"; do export "${v?}"; done
  bg_play A < <(desk A 100)
  for v in "$@"; do unset "${v%%=*}"; done
  go A_new
  reach A A_again
  go B_new; bg_end B
  expect_rc 0
  B_OUT="$OUT"
  go A_again; bg_end A
}

# With room: where A's store begins and ends.
ops="$E2E_TMP/ops"
round SORVANTA_COUNT_WRITES="$ops"
expect_rc 0
! grep "^@box" <<<"$OUT" | grep -qv "sofort beenden" || fail "a box with room on the disk"
line=$(grep -n '^key F10$' "$E2E_TMP/A.play" | head -1 | cut -d: -f1)
from=$(awk -v l="$line" '$2 == "play" && $3 == l { print $1; exit }' "$ops")
to=$(awk -v l="$line" '$2 == "play" && $3 > l { print $1; exit }' "$ops")
[ -n "$from" ] && [ -n "$to" ] && [ "$to" -gt "$from" ] || fail "the store writes nothing ($from..$to)"
want="$(rows)"
grep -qE '\|100 +\|Desk A ' <<<"$want" && grep -qE '\|300 +\|Desk B ' <<<"$want" || { OUT="$want"; fail "with room: not both articles"; }

met=0
for room in 0 1 40; do
  fired=""
  for ((n = from + 1; n <= to; n++)); do
    rm -f "$ops"
    round SORVANTA_COUNT_WRITES="$ops" SORVANTA_FULL_DISK_ONCE_AT=$n SORVANTA_FULL_DISK_ROOM=$room
    at="$(awk '$2 == "fault" { print $1; exit }' "$ops")"
    [ -n "$at" ] && [ "$at" != "$fired" ] && [ "$at" -le "$to" ] || continue
    fired=$at met=$((met + 1))
    where="a full disk at $at taking $room bytes ($(awk -v a="$at" '$1 == a && $2 == "fault" { print $3 }' "$ops" | xargs basename))"
    expect_rc 0
    ! grep -q "^@box Fehler" <<<"$OUT" || fail "$where: the error dialog"
    expect_text "nicht gespeichert"
    expect_no_text "beschädigt"
    ! grep -q "beschädigt" <<<"$B_OUT" || { OUT="$B_OUT"; fail "$where: the second desk took the table for damaged"; }
    got="$(rows)"
    [ "$got" = "$want" ] || { OUT="$(diff <(echo "$want") <(echo "$got") || true)
--- the second desk:
$B_OUT"; fail "$where: the articles are not as with room"; }
    for x in "$DATA"xart*.ntx; do
      OUT="$("$RTCLI" ntx --data "$DATA" --check --table art "$(basename "$x" .ntx)" 2>&1)" \
        || fail "$where: $(basename "$x") does not fit the table"
    done
  done
done
[ "$met" -gt 0 ] || fail "no fault met the store"
echo "$met faults"
pass
