# The sheet editor measures a row's position against the paper the sheet prints on, the case
# sheet's A4 upright (210 mm wide): "Druckdatum:" (bl_b's fourth row) moved to column 100, past the
# paper's right edge, or to column 84 (at the edge: 84 columns of 2.5 mm), is refused at F10,
# naming the row as the list shows it; the editor stays and bl_b is unchanged. At columns 83 and 80
# the text starts on the paper and runs past its edge, measured in its font slot as the print
# measures it: refused too. Column 75 holds the text whole and is saved; so is column 30, where the
# row is printed.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
"$RTCLI" eval --data "$DATA" 'DbUseArea(.T.,,"best",,.F.)' 'DbAppend()' 'FieldPut(FieldPos("auftrnr"),1001)' \
  'FieldPut(FieldPos("name"),"Weißgerber")' 'DbCloseArea()' >/dev/null
before="$("$SVCLI" rows "$DATA" bl_b | md5sum)"

# column|what F10 says (nothing: saved)
while IFS='|' read -r -u 3 column said; do
  play <<P
press Formulare
press Bearbeiten
mark browse 4
focus spalte
key Ctrl+Y
type $column
key F10
dump
P
  expect_rc 0
  if [ -n "$said" ]; then
    expect_line "@label $said"
    [ "$("$SVCLI" rows "$DATA" bl_b | md5sum)" = "$before" ] || fail "column $column: bl_b changed"
  else
    expect_no_text "liegt außerhalb"
    "$SVCLI" rows "$DATA" bl_b | grep -P "^\tt\t\tDruckdatum:\t.*\t4\.00\t$column\.00\t" >/dev/null ||
      { OUT="$("$SVCLI" rows "$DATA" bl_b | head -6)"; fail "column $column was not saved"; }
  fi
done 3<<'T'
100|Eintrag 4 der Liste ("Druckdatum:"): Spalte 100 liegt außerhalb des Blatts (210 mm breit).
84|Eintrag 4 der Liste ("Druckdatum:"): Spalte 84 liegt außerhalb des Blatts (210 mm breit).
83|Eintrag 4 der Liste ("Druckdatum:"): Text "Druckdatum:" reicht bis 227 mm, über den Rand des Blatts (210 mm breit).
80|Eintrag 4 der Liste ("Druckdatum:"): Text "Druckdatum:" reicht bis 220 mm, über den Rand des Blatts (210 mm breit).
75|
30|
T

PDF="$E2E_TMP/Fall 1001.pdf"
play <<P
choose $PDF
key Alt+D
answer OK
key F10
P
expect_rc 0
[ -s "$PDF" ] || fail "no PDF written"
pdftotext -bbox "$PDF" - | grep ">Druckdatum:<" >/dev/null || { OUT="$(pdftotext -layout "$PDF" -)"; fail "Druckdatum: is not printed"; }
pass
