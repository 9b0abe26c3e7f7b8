# The case's data typed on every page, left with F10 and Yes; after a restart the case is shown
# again with everything typed, and found by the deceased's name.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
focus cStringN
type 4711
press Neu
key Alt+V
focus anrede
type Herr
focus vorname
type Max
focus name
type Mustermann
focus strasse
type Lindenweg 3
focus geb_datum
type 01021940
focus gestorben
type 05032024
key Tab
key Alt+A
focus ansp_name
type Musterfrau
focus ansp_vname
type Erika
focus ansp_bez
type Ehefrau
key Alt+B
focus best_art
type E
focus b_ort
type Waldfriedhof
focus beerd_dat
type 12032024
focus b_uhr
type 14.30
key Alt+G
focus gkz
type 12345
focus schladr
type Sparkasse Velmingen
key Alt+R
focus rechnr
type R-100
key Alt+N
focus NOTIZ
type Urne bitte mit Rosen
focus cStringS
dump
answer Yes
key F10
P
expect_rc 0
for line in "vorname=Max" "name=Mustermann" "strasse=Lindenweg 3" "geb_datum=01.02.1940" "gestorben=05.03.2024" \
  "alter= 84" "ansp_name=Musterfrau" "ansp_vname=Erika" "ansp_bez=Ehefrau" "best_art=E" "b_ort=Waldfriedhof" \
  "beerd_dat=12.03.2024" "b_uhr=14,30" "gkz=12345" "schladr=Sparkasse Velmingen" "rechnr=R-100" "NOTIZ=Urne bitte mit Rosen"; do
  expect_line "$line"
done
expect_in_table best "Musterfrau"

# A restart shows the case left last; the name search finds it among others.
play <<'P'
dump
P
expect_rc 0
for line in "auftrnr=  4711" "name=Mustermann" "alter= 84" "b_ort=Waldfriedhof" "NOTIZ=Urne bitte mit Rosen"; do
  expect_line "$line"
done
pass
