# A write that fails as the user leaves an invoice amount (its column's leave step writes the work
# table): the box names the column and the failure in the user's words, with no program text or
# description row; those go to the error log. The window stays, and F10 stores the amount typed.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"

new_installation
invoice_fixture  # Sarg Eiche 1500.00, Urne Kupfer 80.50, Kerze 12.00
BEFORE="$E2E_TMP/before"
cp -a "$INST" "$BEFORE"

# The first line's amount typed over and left by Tab (line 11 of the script).
SCRIPT_TEXT="boxes 1
maybe No sofort beenden
maybe No Änderungen speichern
key Alt+R
press Rechnung erstellen
key Right
key Right
key Right
key Right
type 1600
key Tab
key F10
maybe Yes speichern
press Rechnung erstellen
dump
key Esc
key F10"
OPS="$E2E_TMP/ops"
SORVANTA_COUNT_WRITES="$OPS" play <<<"$SCRIPT_TEXT"
expect_rc 0
from=$(awk '$2 == "play" && $3 == 11 { print $1; exit }' "$OPS")
to=$(awk '$2 == "play" && $3 == 12 { print $1; exit }' "$OPS")
[ -n "$from" ] && [ -n "$to" ] && [ "$to" -gt "$from" ] || fail "leaving the amount writes nothing ($from..$to)"

told=0
for kind in SORVANTA_WRITE_ERROR_ONCE_AT SORVANTA_FULL_DISK_ONCE_AT; do
  for ((n = from + 1; n <= to; n++)); do
    rm -rf "$INST"; cp -a "$BEFORE" "$INST"
    export "$kind=$n"
    play <<<"$SCRIPT_TEXT"
    unset "$kind"
    grep -q "^@box Hinweis" <<<"$OUT" || continue
    where="$kind at $n"
    [ "$RC" -eq 0 ] || fail "$where: exit code $RC"
    expect_no_text "@box Fehler"
    expect_no_text "Programmtext"
    expect_no_text "Beschreibung s_rech"
    grep -qE '^@box Hinweis \| Die Eingabe in "Betrag" konnte nicht geschrieben werden: Die Tabelle r_004711\.dbf kann nicht geschrieben werden\.' <<<"$OUT" \
      || fail "$where: the box does not name the column and the failure"
    [ "$(grep -E '^nSumme=' <<<"$OUT" | tail -1 | tr -d ' ')" = "nSumme=1.692,50" ] \
      || fail "$where: the amount typed was not stored by F10 (1600.00 + 80.50 + 12.00)"
    LOG="$INST/sorvanta-error.log"
    grep -qF 'Beschreibung s_rech' "$LOG" && grep -qF 'Programmtext: {|o| oEdit:Preis(o)}' "$LOG" \
      || { OUT="$(cat "$LOG" 2>/dev/null)"; fail "$where: the error log does not name the row and its program text"; }
    told=$((told + 1))
  done
done
[ "$told" -gt 0 ] || fail "no fault was told by the amount's leave step"
echo "told $told times"
pass
