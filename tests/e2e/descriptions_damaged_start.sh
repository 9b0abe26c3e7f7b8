# A program text writes over the case window's description s_best.dbf and a text source (s_.toz or
# bl_.toz). The next start asks "Screen/Blatt-Dateien erzeugen?" and keeps the damaged file as
# s_best.bup either way. "Ja" makes s_best anew on its own (from s_.toz, or from the rows the
# program carries when s_.toz is the damaged one) and the damaged source anew from its tables;
# "Nein" leaves s_best.dbf byte for byte and builds this run's window from the rows the program
# carries. Both times the case window has its controls and a search finds a case. Alt+F11 makes
# the descriptions whose source can be read (a bad sheet source never blocks the screens), names
# the source it could not read, makes that half's unreadable tables from the rows the program
# carries and the source anew from its tables: the next start asks nothing.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/damage.bash"
new_installation
seed_case 1234 Erster
seed_case 1235 Zweiter
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"

for source in bl_.toz s_.toz; do
  for answer in Yes No; do
    fresh
    play <<P
eval MemoWrit("daten\\s_best.dbf", "kaputt"), MemoWrit("daten\\$source", "kaputt")
key F10
answer Yes
P
    expect_rc 0
    written="$(sum s_best.dbf)"
    play <<P
answer $answer
$SEARCH 1235
press suche Nr.
dump
key F10
answer Yes
P
    expect_rc 0
    what="$source, $answer"
    expect_text "@box Screen/Blatt-Dateien erzeugen? | Die Tabelle s_best.dbf ist beschädigt."
    expect_text "Die Datei bleibt als s_best.bup erhalten. Abbrechen mit <NEIN> -> $answer"
    expect_no_text "Bildschirmbeschreibung kann nicht geöffnet werden"
    expect_no_text "@box Fehler"
    expect_line "@record 2 1"
    grep -qx "@label Suche Nr." <<<"$OUT" || fail "$what: the case window has no controls"
    [ -f "${DATA}s_best.bup" ] && [ "$(sum s_best.bup)" = "$written" ] || fail "$what: no s_best.bup with the damaged bytes"
    # Alt+F11 makes the screens anew whenever their source can be read; after "Nein" it names the
    # source it could not read.
    play <<P
$( [ "$answer" = No ] && echo "answer No" )
key Alt+F11
answer Yes
$( [ "$answer" = No ] && printf 'dump\nkey Enter' )
key F10
answer Yes
P
    expect_rc 0
    expect_no_text "@box Fehler"
    [ "$answer" = Yes ] || expect_text "$source, Zeile"
    OUT="$(dump s_best 2>&1)" || fail "$what: s_best.dbf still cannot be read after Alt+F11"

    # The next start asks nothing and shows the window with its controls; both sources can be
    # read again, so Alt+F11 says nothing.
    play <<P
$SEARCH 1234
press suche Nr.
key Alt+F11
answer Yes
dump
key F10
answer Yes
P
    expect_rc 0
    expect_line "@record 1 1"
    grep -qx "@label Suche Nr." <<<"$OUT" || fail "$what: at the next start the case window has no controls"
    expect_no_text "Screen/Blatt-Dateien erzeugen? | Die Tabelle"
    expect_no_line "@dialog A C H T U N G !"
  done
done
pass
