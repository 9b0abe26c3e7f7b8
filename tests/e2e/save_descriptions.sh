# The description editor's save from form management ("Masken", "Bearbeiten" on s_art, "X" typed
# over the first character of a row's text, F10).
# On a full disk, wherever in the save the disk fills: the error once, naming s_art; the editor
# stays with the typed text; s_art and its text source s_.toz are untouched, and F10 again writes
# both. Killed (kill -9) after the save while form management is still open: after the next
# start s_art and s_.toz both hold the change.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
OPEN="press Formulare
press Masken
press Bearbeiten
focus TEXT
type X"
# F10 and the message it gives closed.
SHOWN="$OPEN
key F10
dump
key Esc"
BEFORE="$E2E_TMP/before"; cp -a "$INST" "$BEFORE"
state() { dump s_art; cat "${DATA}s_.toz"; }
OLD="$(state)"
ERROR="@label Die Tabelle s_art.dbf kann nicht geschrieben werden. Der Datenträger ist voll. Die Änderungen bleiben im Editor: F10 speichert erneut, Esc verwirft sie."
left() { find "$INST" -name '*.svtmp' -o \( -name '*.svjrn' -size +0 \); }
# new_state WHAT: s_art and s_.toz hold the typed text, and nothing of the save is left.
new_state() {
  grep -qF "Xrt-Nr.:" <<<"$(dump s_art)" || { OUT="$(dump s_art)"; fail "$1: s_art lacks the typed text"; }
  grep -qF "Xrt-Nr.:" "${DATA}s_.toz" || fail "$1: s_.toz lacks the typed text"
  [ -z "$(left)" ] || fail "$1: left behind: $(left)"
}
fresh() { rm -rf "$INST"; cp -a "$BEFORE" "$INST"; }

# The disk full from the n-th file operation of the save on, for n = 1, 2, ... until the save no
# longer meets it. The program ends with the editor open after the error (nothing more is written)
# and shows what the failed save left on disk; for every fourth n a second F10 saves.
for ((n = 1; ; n++)); do
  [ "$n" -le 150 ] || fail "the save still met the full disk at operation 150"
  fresh
  SORVANTA_FULL_DISK_AT_WRITE=$n play <<P
$SHOWN
dump
P
  expect_rc 0
  if ! grep -qF "@label Die Tabelle" <<<"$OUT"; then
    # Past the save's last write that needs space: saved at the first F10.
    expect_no_line "@dialog Eingabe/Änderung von: s_art"
    new_state "full disk at $n, saved at once"
    break
  fi
  [ "$(grep -c '^@label .*kann nicht geschrieben werden' <<<"$OUT")" -eq 1 ] || fail "full disk at $n: not one error"
  expect_line "$ERROR"
  expect_line "@dialog Eingabe/Änderung von: s_art"
  expect_line "TEXT=Xrt-Nr.:"
  [ "$(state)" = "$OLD" ] || fail "full disk at $n: s_art or s_.toz changed by the failed save"
  [ -z "$(left)" ] || fail "full disk at $n: left behind: $(left)"
  [ $((n % 4)) -eq 1 ] || continue

  fresh
  SORVANTA_FULL_DISK_AT_WRITE=$n play <<P
$SHOWN
key F10
key Esc
P
  expect_rc 0
  expect_line "$ERROR"
  new_state "full disk at $n, the second F10"
done
[ "$n" -gt 1 ] || fail "the save met no full disk"
echo "full disk: the error at operations 1 to $((n - 1)), saved at once from $n"

# Killed after the save, form management still open.
fresh
bg_play K <<P
$OPEN
key F10
wait $SIG/killed
P
kill_held K killed
play </dev/null
expect_rc 0
new_state "killed after the save"

# Killed half-way through the save of a typed row text: s_art whole as before or as after.
killed_in_save s_art <<P
$OPEN
key F10
P
pass
