# The correspondence buttons as a user reaches them from the case window: the address book's
# "Brief" (a text block chosen in the file dialog, the letter opened in the text program) and
# "Kuvert", then the policy dialog's "Vollmacht"; the letter file, the text program's argument and
# the two printed PDFs are checked.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/insurance_fixture.bash"
new_installation
# A stand-in text program that records what it was started with, chosen in the settings dialog.
insurance_textprog
# Fixture case and address (not the behaviour under test).
"$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "vers", , .F.)' 'OrdListAdd("xverskz")' \
  'DbAppend()' 'FieldPut(1, "ALL")' 'FieldPut(2, "Allianz Versicherung")' 'FieldPut(4, "Königstraße 1")' \
  'FieldPut(5, "80331 München")' 'DbCloseArea()' \
  'DbUseArea(.T., , "best", , .F.)' 'OrdListAdd("xauftrnr")' 'DbAppend()' 'FieldPut(FieldPos("auftrnr"), 123)' \
  'FieldPut(FieldPos("anrede"), "Herr")' 'FieldPut(FieldPos("vorname"), "Max")' 'FieldPut(FieldPos("name"), "Muster")' \
  'FieldPut(FieldPos("strasse"), "Lindenweg 3")' 'FieldPut(FieldPos("plz_ort"), "12345 Velmingen")' \
  'FieldPut(FieldPos("ansp_anr"), "Frau")' 'FieldPut(FieldPos("ansp_vname"), "Erika")' \
  'FieldPut(FieldPos("ansp_name"), "Muster")' 'FieldPut(FieldPos("ansp_bez"), "Ehefrau")' 'DbCloseArea()' >/dev/null
play <<P
key Alt+G
press Adressbuch
dump
choose ${DATA}Textbausteine/Unterlagen.txt
press Brief
# No printer is set: the envelope asks, as a sheet does; "PDF" makes the files in pdf/.
choose PDF
press Kuvert
answer OK
key Esc
press Policen
press Vollmacht
answer OK
answer No
key Esc
answer Yes
key F10
P
expect_rc 0
expect_line "@dialog Eingabe/Änderung von Versicherungs-Adressen"
expect_text "@choose Wählen Sie einen Textblock (oder ESC für keinen) -> ${DATA}Textbausteine/Unterlagen.txt"
LETTER="$INST/briefe/Brief-123-ALL.txt"
[ -f "$LETTER" ] || fail "no letter $LETTER: $(ls "$INST/briefe")"
for t in "Allianz Versicherung" "Königstraße 1" "80331 München" "Betr. Sterbefall:   Herr Max Muster" \
  "Auftraggeber:       Frau Erika Muster" "Sehr geehrte Damen und Herren," "anbei erhalten Sie die Sterbeurkunde"; do
  grep -qF -- "$t" "$LETTER" || { OUT="$(cat "$LETTER")"; fail "the letter holds no: $t"; }
done
[ "$(letter_of_textprog)" = "$LETTER" ] || fail "the text program got: $(cat "$TP.args" 2>/dev/null)"
PDFS=("$INST"/pdf/*.pdf)
[ "${#PDFS[@]}" -eq 2 ] || fail "expected two PDFs, found: ${PDFS[*]}"
TEXT="$(for p in "${PDFS[@]}"; do pdftotext -layout "$p" -; done)"
grep -qF "Allianz Versicherung" <<<"$TEXT" || { OUT="$TEXT"; fail "no envelope"; }
grep -qF "Max Muster" <<<"$TEXT" || { OUT="$TEXT"; fail "no power of attorney"; }
! grep -q $'\x1b' <<<"$TEXT" || { OUT="$TEXT"; fail "escape characters printed"; }
# svcli reaches them by name too: an envelope and the power of attorney into the port file.
PORT="$E2E_TMP/lpt1.prn"
OUT="$(SORVANTA_LPT1="$PORT" "$SVCLI" eval --home "$INST" 'cLPT := "LPT1"' \
  'AdressKuvert("Debeka", "Leben", "Ring 2", "56068 Koblenz")' 'Vollmacht()' 2>&1)" || fail "svcli eval failed"
grep -qF "Debeka" "$PORT" && grep -qF "Lindenweg 3, 12345 Velmingen" "$PORT" || { OUT="$(cat -A "$PORT")"; fail "port file"; }
pass
