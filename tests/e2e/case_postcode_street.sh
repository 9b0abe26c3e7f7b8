# The postcode from the street: with "Essen" typed as the town, typing a street with its house
# number into "Straße" and leaving the entry puts the street's postcode before the town. Odd and
# even numbers of one street have their own postcodes; a street the table lacks gives "?????".
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
# The installation takes its street tables from outside; a small one for Essen stands in for
# them here (not the behaviour under test).
STREETS="$E2E_TMP/streets"; mkdir -p "$STREETS"
"$RTCLI" eval --data "$STREETS" \
  'DbCreate("Essen", {{"strasse","C",35,0},{"kennz","C",1,0},{"nr","C",12,0},{"plz","C",5,0}})' \
  'DbUseArea(.T., , "Essen", , .F.)' \
  'DbAppend()' 'FieldPut(1, "Hauptstr")' 'FieldPut(2, "1")' 'FieldPut(3, "   2      40")' 'FieldPut(4, "45127")' \
  'DbAppend()' 'FieldPut(1, "Hauptstr")' 'FieldPut(2, "2")' 'FieldPut(3, "   1      39")' 'FieldPut(4, "45128")' \
  'DbAppend()' 'FieldPut(1, "Lindenweg")' 'FieldPut(2, "0")' 'FieldPut(4, "45138")' \
  'DbCreateIndex("xessen", "strasse")' 'DbCloseArea()' >/dev/null
cp "$STREETS/Essen.dbf" "$STREETS/xessen.ntx" "$DATA"
play <<'P'
focus cStringN
type 4711
press Neu
key Alt+V
focus plz_ort
key Home
key Shift+End
type Essen
focus strasse
type Hauptstraße 7
key Tab
dump
focus strasse
key Home
key Shift+End
type Lindenweg 12
key Tab
dump
focus strasse
key Home
key Shift+End
type Gartenstraße 5
key Tab
dump
focus strasse
key Home
key Shift+End
type Hauptstraße 12
key Tab
answer Yes
key F10
P
expect_rc 0
expect_line "plz_ort=45128 Essen"
expect_line "plz_ort=45138 Essen"
expect_line "plz_ort=????? Essen"
expect_in_table best "45127 Essen"
pass
