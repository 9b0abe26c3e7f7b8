# A printer chooser cancelled before a sheet prints nothing and opens no preview, wherever it is
# met: the case sheet (Alt+D in the case window) and "Drucken" of the policies (once for all its
# sheets). No printer is set in a new installation, so each asks.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/insurance_fixture.bash"
new_installation
insurance_fixture
insurance_policies
# WHERE|KEYS to the print|the dialog the user is back in|KEYS out
while IFS='|' read -r where keys back out; do
  play <<P
$(printf '%b' "$keys")
dump
$(printf '%b' "$out")
P
  expect_rc 0
  expect_line "@choose Drucken ->"
  expect_no_text "Vorschau-Dialog"
  expect_text "@dialog $back"
  [ -z "$(ls "$INST/pdf" 2>/dev/null)" ] || fail "$where: printed $(ls "$INST/pdf")"
done <<'T'
case sheet|choose\nkey Alt+D|Sorvanta  -  Bestattungen Ombra  -  Velmingen|
policies|key Alt+G\npress Policen\nchoose\npress Drucken|Versicherungsanschreiben zu Auftrag|key Esc\nanswer No
T
pass
