# The invoice save killed at each of its file operations while desk B runs in the case window,
# holding the order's lines and their index open; the next start (desk C) completes the save while
# B still holds them. Then every index is sound, a further start meets no "Die Indexdatei ... ist
# beschädigt.", and after B ends the tables are the whole old or the whole new state.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/killtable.bash"
new_installation
invoice_fixture
network_operation

KT_TABLES="auftr art best"
SAVE="key Alt+R
press Rechnung erstellen
key Ctrl+Del
key F10
answer Yes
key F10"
# The old and the new state as a start with nothing else running leaves them (it packs).
kt_restart
BEFORE="$E2E_TMP/before"; cp -a "$INST" "$BEFORE"
KT_OLD="$(kt_state)"
play <<<"$SAVE"; expect_rc 0
kt_restart
KT_NEW="$(kt_state)"
[ "$KT_OLD" != "$KT_NEW" ] || fail "the save changed nothing"

# round N: A killed at file operation N on its own copy; prints "unkilled", "old" or "new".
round() {
  local n=$1 b got
  trap - EXIT
  E2E_TMP="$E2E_TMP/r$n"; INST="$E2E_TMP/inst"; DATA="$INST/daten/"; SIG="$E2E_TMP/sig"; TMPDIR="$E2E_TMP/tmp"
  rm -rf "$E2E_TMP"; mkdir -p "$SIG" "$TMPDIR"; cp -a "$BEFORE" "$INST"
  trap _cleanup EXIT
  bg_play B <<P
wait $SIG/killed
P
  reach B killed
  SORVANTA_FAIL_IN_SAVE_AT=$n play <<<"$SAVE"
  case "$RC" in
    0) go killed; bg_end B; echo unkilled; return 0 ;;
    137) ;;
    *) fail "killed at $n: ended with $RC" ;;
  esac
  b="$(pgrep -P "${_bg_pid[B]}" -x ombrax)" || fail "B is not running"
  ls -l "/proc/$b/fd" | grep -q "/auftr.dbf$" || fail "B does not hold auftr.dbf open"
  # C's start completes the save while B holds the tables; then a further start.
  for who in C D; do
    play </dev/null
    expect_rc 0
    expect_no_text "beschädigt"
    kt_sound
  done
  go killed; bg_end B; expect_rc 0
  play </dev/null; expect_rc 0; kt_sound
  got="$(kt_state)"
  if [ "$got" = "$KT_OLD" ]; then echo old
  elif [ "$got" = "$KT_NEW" ]; then echo new
  else
    OUT="--- against the old state:
$(diff <(echo "$KT_OLD") <(echo "$got") || true)
--- against the new state:
$(diff <(echo "$KT_NEW") <(echo "$got") || true)"
    fail "killed at $n: neither the old nor the new state"
  fi
}

KT_RESULTS=([old]=0 [new]=0)
kt_points round
[ $((KT_RESULTS[old] + KT_RESULTS[new])) -gt 0 ] || fail "the save was never killed"
echo "$((KT_RESULTS[old] + KT_RESULTS[new])) kills (${KT_RESULTS[old]} old, ${KT_RESULTS[new]} new), each completed by a start while B held the tables"
pass
