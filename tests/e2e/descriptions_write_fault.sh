# F10 in the description editor met by a full disk or a write error at each file operation it makes
# (the typed row written into the work copy, the table written anew): no error dialog, the user is
# told, the editor stays with the typing, and the next F10 stores the typed row once.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/write_fault.bash"
new_installation
BEFORE="$E2E_TMP/before"
cp -a "$INST" "$BEFORE"

# Line 7 is the first F10 (line 10's dump shows a word the editor left open); the next F10 closes
# that word, or stores again.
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
STORED=""
check() {
  expect_rc 0
  local n; n="$("$SVCLI" rows "$DATA" s_art | grep -c "Art-Nr.:QQ" || true)"
  [ "$n" = 1 ] || fail "$WHERE: the typed row is stored $n times"
  if [ -z "$AT" ]; then
    STORED="$(awk '$2 == "renamed" && $3 ~ /s_art\.dbf$/ { print $1; exit }' "$E2E_TMP/ops")"
    [ -n "$STORED" ] || fail "F10 did not replace s_art.dbf"
    return
  fi
  # Once the table is replaced the save is done: what fails after it is the save's own tidying.
  [ "$AT" -gt "$STORED" ] ||
    grep -qE "^@box A C H T U N G ! \| .*s_art|^@label .*Die Änderungen bleiben im Editor" <<<"$OUT" ||
    fail "$WHERE: nobody was told"
}
each_fault "$script" 7 check
pass
