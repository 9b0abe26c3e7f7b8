# A PDF file typed into the printer chooser under a directory that does not exist: the print says
# so ("Das Verzeichnis ist nicht vorhanden.") and makes neither the directory nor the file; the
# case window stays.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
"$RTCLI" eval --data "$DATA" 'DbUseArea(.T.,,"best",,.F.)' 'DbAppend()' 'FieldPut(FieldPos("auftrnr"),1001)' \
  'FieldPut(FieldPos("name"),"Weißgerber")' 'DbCloseArea()' >/dev/null
PDF="$E2E_TMP/gibtsnicht/unter/Fall.pdf"
play <<P
choose $PDF
key Alt+D
answer Abbrechen
key F10
dump
P
expect_rc 0
expect_text "@box Fehler | Die Datei Fall.pdf kann nicht angelegt werden. Das Verzeichnis ist nicht vorhanden."
expect_line "@dialog Sorvanta  -  Bestattungen Ombra  -  Velmingen"
[ ! -e "$E2E_TMP/gibtsnicht" ] || fail "the directory was made: $(find "$E2E_TMP/gibtsnicht")"
pass
