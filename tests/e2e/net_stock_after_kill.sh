# Desk A's invoice save killed at each of its file operations while desk B waits in another order's
# invoice with a line of the same article typed; right after the kill B saves with F10, then A
# starts again. Article 100's stock is always 10 less the lines that carry it: B's sale does not
# go over the stock move A's killed save had not yet written (or over the one it had), and A's
# save is whole or not there.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/killtable.bash"
new_installation
seed 4711 Krämer "art->($(art 100 'Sarg Eiche' 1 1500), DbCommit(), DbUnlock(), LastRec())"
seed_case 4712 Lehmann
network_operation
BEFORE="$E2E_TMP/before"; cp -a "$INST" "$BEFORE"

# invoice ORDER: script lines that open the order's new invoice and type a line of article 100.
invoice() { printf 'focus cStringS\nkey Home\nkey Shift+End\ntype %s\npress suche Nr.\nkey Alt+R\npress Rechnung erstellen\nanswer No\ntype 100\nkey Tab\n' "$1"; }
# Each article's stock is 10 less its lines (not deleted), and every index of auftr and art sound.
stock_matches() {
  local out stock x
  out="$(dump auftr | grep -vE '^[0-9]+ +\*' | grep -cE '\|100 +\|' || true)"
  stock="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "art", , .T.)' 'AllTrim(Str(FieldGet(FieldPos("bestand"))))' 2>&1 | tail -1)"
  [ "$stock" = $((10 - out)) ] || { OUT="$(dump art; dump auftr)"; fail "$1: article 100 has $stock in stock with $out out"; }
  for x in "auftr xaufauf" "art xart_lei"; do
    set -- $x
    OUT="$("$RTCLI" ntx --data "$DATA" --check --table "$1" "$2.ntx" 2>&1)" || fail "index $2 after the kill at $N"
  done
}

# round N: A killed at file operation N on its own copy; prints "unkilled" or "killed".
round() {
  N=$1
  trap - EXIT
  E2E_TMP="$E2E_TMP/r$N"; INST="$E2E_TMP/inst"; DATA="$INST/daten/"; SIG="$E2E_TMP/sig"; TMPDIR="$E2E_TMP/tmp"
  rm -rf "$E2E_TMP"; mkdir -p "$SIG" "$TMPDIR"; cp -a "$BEFORE" "$INST"
  trap _cleanup EXIT
  bg_play B <<P
$(invoice 4712)
wait $SIG/killed
key F10
answer Yes
key F10
P
  reach B killed
  SORVANTA_FAIL_IN_SAVE_AT=$N play <<P
$(invoice 4711)
key F10
answer Yes
key F10
P
  case "$RC" in
    0) go killed; bg_end B; expect_rc 0; echo unkilled; return 0 ;;
    137) ;;
    *) fail "A killed at $N ended with $RC" ;;
  esac
  go killed; bg_end B; expect_rc 0
  expect_no_text "gesperrt"
  stock_matches "B saved after A's kill at $N"
  play </dev/null
  expect_rc 0
  [ -z "$(find "$INST" -name '*.svjrn' -size +0)" ] || fail "a journal left after A's kill at $N and its restart"
  stock_matches "A started again after its kill at $N"
  echo killed
}

KT_RESULTS=([killed]=0)
kt_points round
[ "${KT_RESULTS[killed]}" -gt 0 ] || fail "A's save was never killed"
echo "${KT_RESULTS[killed]} kills of A's save, B's sale after each"
pass
