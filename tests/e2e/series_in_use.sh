# The series editor against another workstation: while another editor holds the series marker the
# message comes and Esc opens nothing; while another workstation has serie open, saving asks, No
# keeps the dialog with its copy, and leaving without saving keeps serie as it was.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation

hold "${DATA}se8lock.dbf" ex
play <<'P'
key Alt+R
press Artikel-Serien
dump
key Esc
dump
answer Yes
key F10
P
kill $HELD
rm -f "${DATA}se8lock.dbf"  # the other editor has ended
expect_rc 0
expect_line "@dialog A C H T U N G !"
expect_line "@dialog Sorvanta  -  Bestattungen Ombra  -  Velmingen"
ls "$DATA" | grep -qi '^se8.*\.ntx' && fail "a series copy was made while another editor held the series"

# serie is taken by the other workstation as soon as the editor has made its copy.
hold "${DATA}serie.dbf" sh "$TMPDIR/sorvanta-*/se8X*.ntx"
play <<'P'
key Alt+R
press Artikel-Serien
dump
press Neu
type 7
key Tab
type ABC
answer No
key F10
dump
answer No
key Esc
answer Yes
key F10
P
kill $HELD
rm -f "${DATA}serie.dbf.held"
expect_rc 0
expect_text "@box SERIE für RECHNUNG beenden. | Die Serie ist an einem anderen Arbeitsplatz geöffnet. Nochmal versuchen? Nein: die Serie wird nicht gespeichert und bleibt im Fenster. -> No"
expect_line "@dialog Eingabe/Änderung von Artikel-Serien"
expect_text "@box SERIE für RECHNUNG beenden. | Änderungen speichern? -> No"
[ "$(dump serie | grep -c 'ABC')" -eq 0 ] || fail "a discarded line reached serie"
ls "$DATA" | grep -qi '^se8' && fail "series files left: $(ls "$DATA" | grep -i '^se8')"
pass
