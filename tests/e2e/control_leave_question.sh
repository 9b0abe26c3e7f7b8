# The order control asks before typing goes: Esc, its close button and a close a program text
# posts to it ask "Änderungen speichern?" while the telephone or the note holds typing; "Ja" stores
# it, "Nein" drops it (also from the case's record, so no later write stores it), "Abbrechen" keeps
# the window with the typing. Without typing, or with the typing stored already (network operation
# stores an entry when it is left), the window closes without a question.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
new_installation
seed 4711 Amsel
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"
ASK="@box Auftragskontrolle beenden. | Änderungen speichern? -> "
TITLE="@dialog A U F T R A G S  -  K O N T R O L L E"
POSTED="eval PostAppEvent(1048632, , , oKODA:cargo)"

# the entry typed into|the way out|the answer|then (the window's keys after the answer)|stored
while IFS='|' read -r entry way answer then stored; do
  rm -rf "$INST"; cp -a "$BASE" "$INST"
  case "$way" in
    Esc) out="key Esc" ;;
    close) out="close" ;;
    posted) out="$POSTED" ;;
  esac
  play <<P
key Alt+R
press Auftragskontrolle
focus $entry
type 4242
answer $answer
$out
dump
${then//;/$'\n'}
answer Yes
key F10
P
  what="$entry, $way, $answer"
  expect_rc 0
  [ "$(grep -c "^$ASK" <<<"$OUT")" = "$([ -n "$then" ] && echo 2 || echo 1)" ] || fail "$what: not asked once per way out"
  if [ "$answer" = Cancel ]; then
    expect_text "$TITLE"
  else
    expect_no_text "$TITLE"
  fi
  if [ "$stored" = yes ]; then
    expect_in_table best 4242
  else
    ! dump best | grep -q 4242 || fail "$what: the typing dropped with Nein was stored"
  fi
done <<'T'
NOTIZ|Esc|Yes||yes
ansp_telp|Esc|No||no
NOTIZ|close|No||no
ansp_telp|close|Yes||yes
NOTIZ|Esc|Cancel|answer Yes;key Esc|yes
ansp_telp|posted|Cancel|answer No;close|no
T

# Nothing typed: no question.
rm -rf "$INST"; cp -a "$BASE" "$INST"
play <<'P'
key Alt+R
press Auftragskontrolle
focus NOTIZ
key Esc
press Auftragskontrolle
close
answer Yes
key F10
P
expect_rc 0
expect_no_text "Änderungen speichern?"

# In network operation leaving the entry stores it: nothing is left to ask about, and Esc keeps it.
network_operation
play <<'P'
key Alt+R
press Auftragskontrolle
focus ansp_telp
type 4343
key Tab
key Esc
answer Yes
key F10
P
expect_rc 0
expect_no_text "Änderungen speichern?"
expect_in_table best 4343
pass
