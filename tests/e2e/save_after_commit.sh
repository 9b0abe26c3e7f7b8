# A stored save stays a stored save, and a save that failed leaves the window as the disk holds it
# plus what was typed: whatever a full disk or a write error meets anywhere in the command that
# saves, the user's next step (the next line or booking typed, the same button again, F10 again)
# ends in the tables of the run with room on the disk, every typed item stored once with its own
# values. For each save path the script is played once with room on the disk, counting its file
# operations; then with a full disk (SORVANTA_FULL_DISK_ONCE_AT: an operation that makes no file
# longer passes it on to the next that does) and with a write error (SORVANTA_WRITE_ERROR_ONCE_AT):
# at each operation from the commit to the end of the command, and, for the paths whose next step
# is the same whether the save failed or not (AC_BEFORE_POINTS=N before after_commit), at N
# operations spread over the command up to the commit. Each run: no journal left and the tables as
# with room on the disk. After the commit also: no error box and no word of a save that failed,
# only the box that says it was stored and what failed after it.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/save_table.bash"

# The invoice: the first line deleted and saved; then the invoice opened again, an amount typed into
# the last line and Enter in the amount column for a new line, an article typed there, saved.
new_installation
invoice_fixture  # Sarg Eiche 1500.00, Urne Kupfer 80.50, Kerze 12.00
after_commit invoice <<P
key Alt+R
press Rechnung erstellen
key Ctrl+Del
key F10
key Alt+R
press Rechnung erstellen
key Down
key Right
key Right
key Right
key Right
type 1,5
key Enter
type 100
key Tab
key F10
answer Yes
key F10
P
lines="$(dump auftr | grep -E '^[0-9]+ ' | grep -v '^[0-9]* \*')"
[ "$(wc -l <<<"$lines")" -eq 3 ] && grep -qE "Urne Kupfer .*\| +80\.50\|" <<<"$lines" \
  && grep -qE "Kerze .*\| +1\.50\|" <<<"$lines" && grep -qE "Sarg Eiche .*\| +1500\.00\|" <<<"$lines" \
  || { OUT="$lines"; fail "the invoice is not Urne Kupfer, Kerze 1.50 and the new Sarg Eiche"; }
[ "$AC_TOLD" -gt 0 ] || fail "invoice: no fault met the tidy-up of its work table"

# The cash book: a booking typed into the first blank row, then "Monat" (written, the month loaded
# again); a further booking typed into the next blank row as the window shows it, then F10.
rm -rf "$INST"; new_installation; cashbook_fixture
M=$(date +%m.%Y)
type_booking() {
  printf '%s\n' "key Enter" "type $1.$M" "key Enter" "key Enter" "key Enter" "key Enter" "type $2" "key Enter" "key Esc" "type $3"
}
# Enter through the last row's cells goes on to a new row.
AC_BEFORE_POINTS=6
after_commit cashbook_month <<P
press Kasse
key Down
key Down
key Down
key Down
key Down
$(type_booking 06 Kerzen 8)
press Monat
key Ctrl+PgDn
key Home
$(printf 'key Enter\n%.0s' 1 2 3 4 5 6 7 8)
$(type_booking 07 Laterne 9 | tail -n +2)
key F10
P
rows="$(dump kbbuch | grep -E '^[0-9]+ +\|')"
[ "$(wc -l <<<"$rows")" -eq 7 ] && grep -qE "^6 +\|${ISO}06\|.*\|Kerzen .*\| +8\.00\|" <<<"$rows" \
  && grep -qE "^7 +\|${ISO}07\|.*\|Laterne .*\| +9\.00\|" <<<"$rows" \
  || { OUT="$rows"; fail "the cash book does not hold the five bookings, Kerzen and Laterne in rows 6 and 7"; }
[ "$AC_TOLD" -gt 0 ] || fail "cash book: no fault met the loading of the month"

# The cash book left with F10 after a booking deleted; failed, F10 again (with room, the second
# F10 is the case window's question to end the program, which the player answers).
rm -rf "$INST"; new_installation; cashbook_fixture
AC_BEFORE_POINTS=4
after_commit cashbook_close <<P
press Kasse
key Ctrl+Del
key F10
key F10
P
# The second cash book, empty: a booking typed into its first row, F10; failed, F10 again.
rm -rf "$INST"; new_installation
AC_BEFORE_POINTS=4
after_commit cashbook2_close <<P
press Kasse 2
$(type_booking 06 Kerzen 8)
key F10
key F10
P
rows="$(dump ogbuch | grep -E '^[0-9]+ +\|')"
[ "$(grep -c Kerzen <<<"$rows")" -eq 1 ] || { OUT="$rows"; fail "the second cash book does not hold Kerzen once"; }

# The batch: "Kasse Summe" and "Kasse je Zeile", each pressed twice: the second press finds
# nothing left to book.
BATCH_LEAVE="answer OK
key Esc
answer Yes
key F10"
rm -rf "$INST"; new_installation; batch_fixture
after_commit batch_sum <<P
key Alt+R
press Stapel Barvorlagen
press Kasse Summe
press Kasse Summe
key Esc
$BATCH_LEAVE
P
rm -rf "$INST"; new_installation; batch_fixture
AC_BEFORE_POINTS=4
after_commit batch_rows <<P
key Alt+R
press Stapel Barvorlagen
press Kasse je Zeile
press Kasse je Zeile
$BATCH_LEAVE
P
# "Aufträge übernehmen" with a new row typed into the batch, pressed twice: the second press finds
# the row integrated (its mark is written with the line) and adds nothing.
rm -rf "$INST"; new_installation; batch_fixture
OUT="$("$SVCLI" eval --home "$INST" "art->($(art BAR 'Barauslage' 1 0), $(art GRAB Grabstelle 1 0), DbCommit(), DbUnlock(), LastRec())" 2>&1)" \
  || fail "seeding the articles"
# Nothing is left to write after its commit (AC_AFTER=none), where the rows' marks once were.
AC_BEFORE_POINTS=6 AC_AFTER=none
after_commit batch_integrate <<P
key Alt+R
press Stapel Barvorlagen
key Down
key Down
key Down
type BAR
key Enter
type Neue Auslage
key Enter
key Right
type 7
key Enter
press Aufträge übernehmen
press Aufträge übernehmen
$BATCH_LEAVE
P
lines="$(dump auftr | grep -E '^[0-9]+ +\|')"
[ "$(grep -c "Neue Auslage" <<<"$lines")" -eq 1 ] && grep -qE "Neue Auslage .*\| +70\.00\|" <<<"$lines" \
  || { OUT="$lines"; fail "the order does not hold the new line once with 70.00"; }

# The policies, the series and the standard texts, each saved as its window closes.
rm -rf "$INST"; new_installation; policies_fixture
after_commit policies <<P
$POLICY_DELETE_SAVE
dump
P
rm -rf "$INST"; new_installation; series_fixture
after_commit series <<P
$SERIES_CHANGE
key F10
key F10
answer Yes
P
rm -rf "$INST"; new_installation; texts_fixture
after_commit texts <<P
$TEXTS_CHANGE
key F10
key F10
P
pass
