# A letter to the client herself: an address typed into the address book as "Frau Erika
# Mustermann" (the client's salutation is stored padded with blanks) gets her personal greeting and
# no "Auftraggeber:" block; a letter to an insurer whose name merely begins with the salutation's
# letters ("Frauenhilfe") stays a letter about the client.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/insurance_fixture.bash"
new_installation
insurance_fixture
insurance_textprog
for entry in "CLI|Frau Erika Mustermann" "FRH|Frauenhilfe VVaG"; do
  key="${entry%%|*}" who="${entry#*|}"
  play <<P
key Alt+G
press Adressbuch
press Neu
type $key
focus name1
type $who
focus strasse
type Lindenweg 3
focus plz_ort
type 12345 Velmingen
key Tab
choose
press Brief
key Esc
P
  expect_rc 0
  LETTER="$(letter_of_textprog)"
  rm -f "$TP.args"
  [ -f "$LETTER" ] || fail "no letter"
  TEXT="$(cat "$LETTER")"
  if [ "$who" = "Frau Erika Mustermann" ]; then
    grep -qF "Sehr geehrte Frau Mustermann," <<<"$TEXT" || { OUT="$TEXT"; fail "no personal greeting"; }
    ! grep -qF "Auftraggeber:" <<<"$TEXT" || { OUT="$TEXT"; fail "the client is named to herself"; }
  else
    grep -qF "Sehr geehrte Damen und Herren," <<<"$TEXT" || { OUT="$TEXT"; fail "Frauenhilfe greeted as the client"; }
    grep -qF "Frau Erika Mustermann" <<<"$TEXT" || { OUT="$TEXT"; fail "no client block"; }
  fi
done
pass
