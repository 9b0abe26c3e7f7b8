# A print that cannot be written: the case window stays, with what was typed before Alt+D stored.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
"$RTCLI" eval --data "$DATA" 'DbUseArea(.T.,,"best",,.F.)' 'DbAppend()' 'FieldPut(FieldPos("auftrnr"),1001)' \
  'FieldPut(FieldPos("name"),"Weißgerber")' 'DbCloseArea()' >/dev/null
# The PDF's directory is a file.
touch "$E2E_TMP/keinverzeichnis"
PDF="$E2E_TMP/keinverzeichnis/Fall.pdf"
play <<P
focus geb_name
type Weißmann
choose $PDF
key Alt+D
answer Abbrechen
key F10
dump
P
expect_rc 0
expect_text "@box Fehler | Die Datei Fall.pdf kann nicht angelegt werden. Das Verzeichnis ist nicht vorhanden."
expect_line "@dialog Sorvanta  -  Bestattungen Ombra  -  Velmingen"
expect_line "geb_name=Weißmann"
[ ! -e "$PDF" ] || fail "a PDF was written"
expect_in_table best "Weißmann"
pass
