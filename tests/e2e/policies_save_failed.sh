# A store of the policies that fails (a write error or a full disk at each file operation of the
# store) is told in a plain box and leaves vv as it was: no record added, deleted or changed, for
# this desk and the others; the window keeps the typed policy and the next F10 stores each policy
# once. Killed (kill -9) right after such a failure, the next start finds vv as before and stores
# the policy once. A store that does not fail stores at once, once. "Neu" over ten policies, whose
# new row a full disk refuses, is told the same way; the next "Neu" with room adds the row.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/insurance_fixture.bash"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
insurance_fixture
insurance_policies
network_operation
BEFORE="$E2E_TMP/before"
cp -a "$INST" "$BEFORE"

# Every record of vv with its deleted mark, as another desk reads the table.
records() { dump vv | grep -E '^[0-9]+ +\*?\|' || true; }
ORIGINAL="$(records)"
# vv holds the two policies of the fixture and the typed one, each once, and nothing else.
stored_once() {
  local got
  got="$(records)"
  [ "$(grep -c . <<<"$got")" -eq 3 ] && grep -qE '^3 +\| +123\|.*\|ALL +\|Allianz Versicherung .*\| *300\.00\|' <<<"$got" \
    && [ "$(head -2 <<<"$got" | cut -d"|" -f2-8)" = "$(cut -d"|" -f2-8 <<<"$ORIGINAL")" ] \
    || { OUT="$got"; fail "$1: vv does not hold the three policies once"; }
}

# The typed policy; the store, then the user's next steps. A pause after the store (the window
# told) lets the test look at vv before the next F10.
script() {
  cat <<P
key Alt+G
press Policen
press Neu
type ALL
key Enter
focus &b_b_g
type 300
key Tab
key F10
maybe OK nicht gespeichert
dump
wait $SIG/$1
key F10
maybe Yes sofort beenden
P
}

# The store once with room: stored at once, once, and the file operations of the store counted.
ops="$E2E_TMP/ops"
SORVANTA_COUNT_WRITES="$ops" play < <(script room | grep -v "^wait ")
expect_rc 0
stored_once "with room"
line=$(grep -n '^key F10$' < <(script room | grep -v "^wait ") | head -1 | cut -d: -f1)
from=$(awk -v l="$line" '$2 == "play" && $3 == l { print $1; exit }' "$ops")
to=$(awk -v l="$line" '$2 == "play" && $3 > l { print $1; exit }' "$ops")
[ -n "$from" ] && [ -n "$to" ] && [ "$to" -gt "$from" ] || fail "the store writes nothing ($from..$to)"

# Each fault at each file operation of the store. At the pause vv is as before (the store failed)
# or holds the policy once (the fault fell after the store was whole); a failure was told.
met=0 killed=0
for fault in SORVANTA_WRITE_ERROR_ONCE_AT SORVANTA_FULL_DISK_ONCE_AT; do
  for ((n = from + 1; n <= to; n++)); do
    tag="${fault}_$n"
    rm -rf "$INST" "$ops"; cp -a "$BEFORE" "$INST"
    export "$fault=$n" SORVANTA_COUNT_WRITES="$ops"
    bg_play A < <(script "$tag")
    unset "$fault" SORVANTA_COUNT_WRITES
    reach A "$tag"
    f="$(awk '$2 == "fault" { print $1; exit }' "$ops")"
    at="$(records)"
    if [ "$at" = "$ORIGINAL" ]; then
      unchanged=1
    else
      unchanged=0
      stored_once "$tag, at the failure"
    fi
    # Every other write error: killed there instead of the next F10.
    if ((unchanged && n % 2 == 0)) && [ "$fault" = SORVANTA_WRITE_ERROR_ONCE_AT ]; then
      # Killed right after the failure: the next start finds vv as before and stores once.
      p="$(pgrep -P "${_bg_pid[A]}" -x ombrax)" || fail "no program under ${_bg_pid[A]}"
      kill -9 "$p"
      bg_end A
      expect_rc 137
      [ "$(records)" = "$ORIGINAL" ] || { OUT="$(records)"; fail "$tag, killed after the failure: vv changed"; }
      play < <(script killed | grep -v "^wait ")
      expect_rc 0
      [ -z "$(grep '^@box' <<<"$OUT" | grep -v 'sofort beenden')" ] || fail "$tag, killed after the failure: a box at the next start"
      stored_once "$tag, killed after the failure, stored again"
      killed=$((killed + 1))
      continue
    fi
    go "$tag"
    bg_end A
    [ "$RC" -eq 0 ] || fail "$tag (fault at ${f:-none}): exit code $RC"
    ! grep -q '^@box Fehler' <<<"$OUT" || fail "$tag: the error dialog"
    if ((unchanged)); then
      [ -n "$f" ] || fail "$tag: vv unchanged with no fault met"
      met=$((met + 1))
      grep -qE '^@box .*Die Policen wurden nicht gespeichert: Die (Tabelle|Indexdatei|Memodatei) (vv|best|xvvauf|xauftrnr)\.(dbf|dbt|ntx) .* Das Eingegebene bleibt im Fenster\. -> OK$' <<<"$OUT" \
        || fail "$tag: the failure is not told in a plain box naming the table"
      grep -q '^@dialog Versicherungsanschreiben' <<<"$OUT" || fail "$tag: the window did not stay"
    fi
    stored_once "$tag, then F10"
  done
done
[ "$met" -gt 0 ] && [ "$killed" -gt 0 ] || fail "no store failed ($met, $killed killed)"
echo "$met failed stores, $killed killed after the failure"

# Ten policies: "Neu" finds no empty row in the window and adds one.
rm -rf "$INST"; cp -a "$BEFORE" "$INST"
seed=()
for ((i = 3; i <= 10; i++)); do
  seed+=('DbAppend()' 'FieldPut(FieldPos("auftrnr"), 123)' "FieldPut(FieldPos(\"bb\"), \"$i\")" \
    'FieldPut(FieldPos("verskz"), "HUK")' 'FieldPut(FieldPos("name1"), "HUK-COBURG")')
done
"$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "vv", , .F.)' 'OrdListAdd("xvvauf")' "${seed[@]}" 'DbCloseArea()' >/dev/null \
  || fail "seeding ten policies"
TEN="$E2E_TMP/ten"
rm -rf "$TEN"; cp -a "$INST" "$TEN"
neu() {
  cat <<P
key Alt+G
press Policen
press Neu
maybe OK nicht angelegt
dump
press Neu
type ALL
key Enter
focus &b_b_g
type 300
key Tab
key F10
key F10
answer Yes
P
}
SORVANTA_COUNT_WRITES="$ops" play < <(neu)
expect_rc 0
at=$(awk '$2 == "play" && $3 == 3 { print $1; exit }' "$ops")
[ -n "$at" ] || fail "no file operation counted at Neu"
rm -rf "$INST"; cp -a "$TEN" "$INST"
SORVANTA_FULL_DISK_ONCE_AT=$at play < <(neu)
expect_rc 0
expect_line "@box A C H T U N G ! | Die neue Zeile wurde nicht angelegt: Der Datenträger ist voll. Das Eingegebene bleibt im Fenster. -> OK"
grep -q '^@dialog Versicherungsanschreiben' <<<"$OUT" || fail "Neu on a full disk: the window did not stay"
got="$(records)"
[ "$(grep -c . <<<"$got")" -eq 11 ] && [ "$(grep -cE '^11 +\| +123\|.*\|ALL +\|' <<<"$got")" -eq 1 ] \
  || { OUT="$got"; fail "Neu on a full disk, then Neu with room: vv does not hold the eleven policies once"; }
pass
