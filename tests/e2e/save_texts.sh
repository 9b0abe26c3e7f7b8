# The standard texts' save on a full disk, from each file operation of the save on until one no
# longer fails: a text changed and a new one typed, F10 gives the error once, naming kbtext.dbf; the
# dialog stays; kbtext and xkbtext are as before and no work file is left; the next F10 saves both.
# Then the program killed (kill -9) with a text typed and not saved: the next start has kbtext as
# saved and the dialog opens again.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
texts_fixture
TEXTS_BEFORE="$E2E_TMP/texts_before"; cp -a "$INST" "$TEXTS_BEFORE"

fd_held() {
  [ "$(grep -c '^@dialog A C H T U N G !' <<<"$OUT")" -eq 1 ] || fail "full from $1: not one error"
  expect_line "@label  Die Tabelle kbtext.dbf kann nicht geschrieben werden. Der Datenträger ist voll."
  expect_line "@dialog Eingabe/Änderung von Standardtexten für die Kasse"
  expect_no_text "@box"
}
full_disk_table kbtext xkbtext <<P
$TEXTS_CHANGE
key F10
dump
key Enter
dump
wait $SIG/failed
key F10
key F10
P
texts="$(dump kbtext | grep -E '^[0-9]+ +\|')"
for t in '\|10 \|Bargeld .*\| +25\.00\|' '\|20 \|Kerzen .*\| +15\.50\|.*\| +2\.25\|$' '\|30 \|Grabschmuck .*\| +7\.00\|' '\|40 \|Porto .*\| +3\.00\|$'; do
  grep -qE "$t" <<<"$texts" || { OUT="$texts"; fail "kbtext holds no: $t"; }
done
[ "$(wc -l <<<"$texts")" -eq 4 ] || { OUT="$texts"; fail "kbtext does not hold four texts"; }
NEW_TEXTS="$(dump kbtext)"

# The same full disk met before the save unit begins, from each operation of F10 on (the pack of the
# working copy comes first): the same one error naming kbtext.dbf, never its work copy, the dialog
# stays, the next F10 saves.
SAVE_TEXTS="$TEXTS_CHANGE
key F10
dump
key Enter
dump
key F10
key F10"
rm -rf "$INST"; cp -a "$TEXTS_BEFORE" "$INST"
# Counted on a disk never full: the answer meant for the error then goes to a later box.
SORVANTA_COUNT_WRITES="$E2E_TMP/texts_ops" play <<<"$SAVE_TEXTS"
at="$(save_ops "$E2E_TMP/texts_ops")"; at=${at#* }
unit="$(awk '$2 == "save" { print $1; exit }' "$E2E_TMP/texts_ops")"
[ "$unit" -gt "$at" ] || fail "F10 wrote nothing before its save unit"
for ((n = at + 1; n <= unit; n++)); do
  rm -rf "$INST"; cp -a "$TEXTS_BEFORE" "$INST"
  SORVANTA_FULL_DISK_ONCE_AT=$n play <<<"$SAVE_TEXTS"
  expect_rc 0
  fd_held "operation $n, before the save"
  [ "$(dump kbtext)" = "$NEW_TEXTS" ] || { OUT="$(dump kbtext)"; fail "full once at $n: the next F10 did not save the texts"; }
  save_leftovers "full once at $n"
done
echo "full disk before the save unit: $((unit - at)) runs, operations $((at + 1))-$unit, each one error naming kbtext.dbf"

# Killed (kill -9) with a new text typed and not saved: the next start has kbtext as saved, with a
# sound index and no work file; the dialog opens again (after the cash book's marker question).
saved="$(dump kbtext)"
bg_play K <<P
press Kasse
press Standardtexte
press Neu
type 50
key Tab
type Trauerkarten
key Tab
wait $SIG/killed
P
kill_held K killed
texts_reopened
[ "$(dump kbtext)" = "$saved" ] || { OUT="$(dump kbtext)"; fail "kbtext changed by the kill"; }
OUT="$("$RTCLI" ntx --data "$DATA" --check --table kbtext xkbtext.ntx 2>&1)" || fail "xkbtext after the kill"
save_leftovers "after the kill"

# Killed half-way through the save of a changed and a new text: whole as before or as after.
killed_in_save kbtext xkbtext <<P
$TEXTS_CHANGE
key F10
P
pass
