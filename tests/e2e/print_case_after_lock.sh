# The notice "Datensatz gesperrt: nicht gedruckt." says why an Alt+D printed nothing; once the other
# workstation has let the case go, the next Alt+D prints it and the notice goes.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
network_operation
"$RTCLI" eval --data "$DATA" 'DbUseArea(.T.,,"best",,.F.)' 'DbAppend()' 'FieldPut(FieldPos("auftrnr"),1001)' \
  'FieldPut(FieldPos("name"),"Weißgerber")' 'DbCloseArea()' >/dev/null
PDF="$E2E_TMP/n3.pdf"
bg_play A <<P
wait $SIG/locked
focus geb_name
type Weißmann
answer Cancel
key Alt+D
dump
wait $SIG/free
choose $PDF
key Alt+D
key F10
answer OK
dump
answer Yes
key F10
P
reach A locked
hold_record best.dbf 1
go locked
reach A free
kill "$HELD"
wait "$HELD" 2>/dev/null || true
go free
bg_end A
expect_rc 0
[ "$(grep -c '^@notice Datensatz gesperrt: nicht gedruckt.$' <<<"$OUT")" -eq 1 ] || fail "the notice is not shown once, before the print"
[ -f "$PDF" ] || fail "no PDF after the lock was gone"
OUT="$(pdftotext "$PDF" - 2>/dev/null)"
expect_text "Weißmann"
pass
