# The sheet editor does not save a row whose program text does not compile: F10 names the row as
# the list shows it and the fault, the editor stays on the typed text, Esc leaves bl_b as it was,
# so the case sheet still prints. Refused: a "v" row's expression cut short (row 5) and an "f"
# row's field with a stray bracket (row 10); a changed expression that compiles is saved and
# printed, and every shipped sheet saves as it is.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
command -v pdftotext >/dev/null || { echo "skip: pdftotext missing"; exit 77; }
new_installation
export SORVANTA_PDF_DIR="$E2E_TMP/pdf"
b_before="$("$SVCLI" rows "$DATA" bl_b | md5sum)"
play <<'P'
press Formulare
press Bearbeiten
mark browse 5
focus feld
key End
key BackSpace
key F10
dump
key Esc
dump
key Esc
press Bearbeiten
mark browse 10
focus feld
key End
type )
key F10
dump
key Esc
key Esc
P
expect_rc 0
expect_line '@label Eintrag 5 der Liste ("DToC(Date()"): Programmtext DToC(Date() übersetzt nicht (Fehler an Stelle 12).'
expect_line '@label Eintrag 10 der Liste ("anrede)"): Programmtext anrede) übersetzt nicht (Fehler an Stelle 7).'
expect_line "@dialog Eingabe/Änderung von: bl_b"
expect_line "feld=DToC(Date()"
[ "$("$SVCLI" rows "$DATA" bl_b | md5sum)" = "$b_before" ] || fail "bl_b was changed by a refused save"

# Each shipped sheet (in the order of the editor's pick list) saved from the editor as it is.
seen=""
for n in $(seq 1 13); do
  play <<P
press Formulare
press Bearbeiten
$(editor_pick "$n")
dump
key F10
key Esc
P
  expect_rc 0
  expect_no_text "A C H T U N G"
  sheet="$(grep -m1 "^@dialog Eingabe/Änderung von: " <<<"$OUT" | sed 's/.*: //')"
  seen+="$sheet "
done
[ "$seen" = "bl_b bl_bp bl_ksum bl_v bl_vp bl_r bl_rp bl_vr bl_vrp bl_bar bl_barp bl_gr bl_grp " ] ||
  fail "sheets saved: $seen"

# What compiles is saved, and the sheet prints it.
play <<P
press Formulare
press Bearbeiten
mark browse 5
focus feld
key Ctrl+Y
type "am " + DToC(Date())
key F10
key Esc
$PRINT_CASE_SHEET
P
expect_rc 0
expect_no_text "@box Fehler"
"$SVCLI" rows "$DATA" bl_b | grep -qF '"am " + DToC(Date())' || fail "the compiling expression was not saved"
pdf="$(ls "$SORVANTA_PDF_DIR"/*.pdf 2>/dev/null | head -1)"
[ -n "$pdf" ] || fail "no PDF was printed"
OUT="$(pdftotext -layout "$pdf" -)"
grep -q "Druckdatum: *am $(date +%d.%m.%Y)" <<<"$OUT" || fail "the saved expression is not on the sheet"
pass
