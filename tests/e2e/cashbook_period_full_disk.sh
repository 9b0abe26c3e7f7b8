# The cash book's period buttons when the write-back fails: the month's first booking deleted
# (Ctrl+Del) and a row typed with its amount still in the open cell, then "Monat", "< zurück" or
# "> vor" on a full disk: the error once, naming kbbuch; the window stays on its period with the
# rows as typed, and the next F10 writes them. With space, F10 and the close button write an amount
# still being typed as well.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
M=$(date +%m.%Y)
ISO=$(date +%Y%m)

# The typed changes: Einlage deleted, "Kerzen" with an income of 8 typed into row 5, the cell open.
TYPED="press Kasse
key Ctrl+Del
key Down
key Down
key Down
key Down
key Enter
type 06.$M
key Enter
key Enter
key Enter
key Enter
type Kerzen
key Enter
key Esc
type 8"

# The four expenses and Kerzen, each once, without Einlage.
written() {
  local rows; rows="$(dump kbbuch | grep -E '^[0-9]+ +\|')"
  [ "$(wc -l <<<"$rows")" -eq 5 ] && ! grep -q Einlage <<<"$rows" || { OUT="$rows"; fail "$1: not the five bookings"; }
  for t in Porto Blumen Kopien Miete Kerzen; do [ "$(grep -c "|$t " <<<"$rows")" -eq 1 ] || { OUT="$rows"; fail "$1: $t not once"; }; done
  grep -qE "\|${ISO}06\|.*\|Kerzen +\|     0\.00\|     8\.00\|" <<<"$rows" || { OUT="$rows"; fail "$1: Kerzen without its 8.00"; }
  [ -z "$(find "$INST" -name '*.svjrn' -size +0)" ] || fail "$1: a journal was left"
}

for button in "Monat" "< zurück" "> vor"; do
  rm -rf "$INST"; new_installation; cashbook_fixture
  SORVANTA_FULL_DISK_AT_WRITE=1 play <<P
$TYPED
answer Abbrechen
press $button
dump
key F10
P
  expect_rc 0
  [ "$(grep -c '^@box ' <<<"$OUT")" -eq 1 ] || fail "$button: not one box"
  expect_line "@box Fehler | Die Tabelle kbbuch.dbf kann nicht geschrieben werden. Der Datenträger ist voll. -> Abbrechen"
  expect_line "@dialog K a s s e n b u c h"
  expect_line "dDatum1=01.$M"
  expect_line "nSumme0=        8,00"
  expect_line "nSumme1=      358,50"
  written "$button, then F10"
done

for close in "key F10" "close"; do
  rm -rf "$INST"; new_installation; cashbook_fixture
  play <<P
$TYPED
$close
P
  expect_rc 0
  written "$close"
done
pass
