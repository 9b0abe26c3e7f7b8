# The series save on a full disk, from each file operation of the save on until one no longer
# fails: line 1 deleted with Alt+L and line 4 typed, F10 says once, in a box of its own, that the series was not stored, naming serie.dbf; the
# editor stays, showing line 4 as typed; serie and xserie are as before and no work file is left;
# the next F10 saves the lines 2, 3 and 4. Then the program killed (kill -9) with a line deleted
# and not saved: the next start has serie as saved and the editor opens on it.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
series_fixture

fd_held() {
  [ "$(grep -c '^@box ' <<<"$OUT")" -eq 3 ] || fail "full from $1: more boxes than deleting, the error and the exit"
  expect_text "@box A C H T U N G ! | Die Serie wurde nicht gespeichert: Die Tabelle serie.dbf kann nicht geschrieben werden. Der Datenträger ist voll. Das Eingegebene bleibt im Fenster. -> OK"
  expect_line "@dialog Eingabe/Änderung von Artikel-Serien"
  expect_line "zeile= 4"
  expect_line "&bZ1=Blumen"
  expect_line "&v_p=    45,00"
}
full_disk_table serie xserie <<P
$SERIES_CHANGE
key F10
answer OK
dump
wait $SIG/failed
key F10
key F10
answer Yes
P
lines="$(dump serie | grep -E '^[0-9]+ +\|')"
grep -q "Sarg Eiche" <<<"$lines" && fail "line 1 was not deleted"
[ "$(grep -cE '\| (2|3|4)\|' <<<"$lines")" -eq 3 ] || { OUT="$lines"; fail "serie does not hold the lines 2, 3 and 4"; }

# Killed (kill -9) with line 2 deleted and not saved: the next start has serie as saved, with a
# sound index and no work file, and the editor opens at once on line 2.
saved="$(dump serie)"
bg_play K <<P
key Alt+R
press Artikel-Serien
key Alt+L
answer Yes
wait $SIG/killed
P
kill_held K killed
series_reopened "Urne Kupfer"
[ "$(dump serie)" = "$saved" ] || { OUT="$(dump serie)"; fail "serie changed by the kill"; }
OUT="$("$RTCLI" ntx --data "$DATA" --check --table serie xserie.ntx 2>&1)" || fail "xserie after the kill"
save_leftovers "after the kill"

# Killed half-way through the save of a deleted line: whole as before or as after.
killed_in_save serie xserie <<P
key Alt+R
press Artikel-Serien
key Alt+L
answer Yes
key F10
P
pass
