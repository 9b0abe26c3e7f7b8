# Searching cases by what a user types: the number, the deceased's name, the client, the street and
# the field search from the name entry; each search lands on its case with "Auftrag gefunden.".
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
# Two cases, typed as a user does.
play <<'P'
focus cStringN
type 4711
press Neu
focus name
type Mustermann
focus strasse
type Lindenweg 3
focus ansp_name
type Musterfrau
focus cStringN
key Home
key Shift+End
type 4712
press Neu
focus name
type Beispiel
focus strasse
type Am Markt 1
focus ansp_name
type Bauer
answer Yes
key F10
P
expect_rc 0

search() {  # search BUTTON ENTRY TEXT [keys in the pick list...]
  local button="$1" entry="$2" text="$3" script; shift 3
  script="focus $entry"$'\n'"type $text"$'\n'"press $button"
  for k in "$@"; do script+=$'\n'"key $k"; done
  play <<<"$script"$'\n'"dump"
  expect_rc 0
}
search "suche Nr." cStringS 4711
expect_line "@notice Auftrag gefunden."
expect_line "auftrnr=  4711"
search Verstorbene cStringF Beisp Enter
expect_line "@notice Auftrag gefunden."
expect_line "name=Beispiel"
search Auftraggeber cStringF Muster Enter
expect_line "name=Mustermann"
search Straße cStringF Am Enter
expect_line "name=Beispiel"
# The field search from the name entry is the name search: the pick list in name order.
play <<'P'
focus name
focus cStringF
type Muster
press Feld
key Enter
dump
P
expect_rc 0
expect_line "@notice Auftrag gefunden."
expect_line "name=Mustermann"
pass
