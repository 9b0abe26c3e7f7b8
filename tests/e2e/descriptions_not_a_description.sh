# A directory row that names no description, picked with "Suchen" in the editor (typed with "Neu"
# in form management, from the case window): the editor refuses in German, names the row's table
# without a path or an engine's words, opens nothing and stays on the description it had.
# "best" (a business table) in the screen directory; "bl_nix" (no table at all) in the sheets'.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
cases=(
  # list button | typed row | description the editor had | the refusal
  "Masken|best|s_art|\"best\" ist kein Name einer Bildschirmbeschreibung."
  "Blätter|bl_nix|bl_b|bl_nix gibt es nicht."
)
for c in "${cases[@]}"; do
  IFS='|' read -r list row had refusal <<<"$c"
  before="$(md5sum <"$DATA/$had.dbf")"
  table_before="$(md5sum <"$DATA/$row.dbf" 2>/dev/null || echo none)"
  play <<P
press Formulare
press $list
press Neu
type $row
key Tab
type Zeile ohne Beschreibung
key Tab
key Esc
press Formulare
press $list
press Bearbeiten
press Suchen
key Ctrl+PgDn
key Enter
dump
key Esc
dump
key Esc
key Esc
P
  expect_rc 0
  expect_line "@label $refusal"
  # The editor is still open on its description after the message.
  sed -n "/^@label $refusal\$/,\$p" <<<"$OUT" | grep -q "^@dialog .*: $had\$" ||
    fail "$row: the editor did not stay on $had"
  msg="$(sed -n "/^@dialog A C H T U N G/,/^@dialog /p" <<<"$OUT" | grep '^@label')"
  ! grep -qiE '/|\.dbf|error|base/|dbusearea|in Benutzung' <<<"$msg" || fail "$row: machine words in: $msg"
  [ "$(md5sum <"$DATA/$row.dbf" 2>/dev/null || echo none)" = "$table_before" ] || fail "$row: $row.dbf was made or changed"
  [ "$(md5sum <"$DATA/$had.dbf")" = "$before" ] || fail "$row: $had changed"
done
pass
