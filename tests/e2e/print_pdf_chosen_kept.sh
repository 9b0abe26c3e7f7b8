# A PDF file the user chose is never replaced unasked, and every window that prints says where the
# print went.
# 1. Every printing window: the file is new when chosen; while the preview is open another program
#    writes a file under that name. The print goes to "-2", the other file stays, and the box
#    "Gedruckt in die PDF-Datei:" names "-2".
# 2. Two desks on one installation choose the same new file: the first print gets the name, the
#    second "-2"; each desk is told its own file.
# 3. A file there at the choice is asked about: Ja replaces it (once), Nein goes back to the
#    chooser. Two desks that both said Ja replace it once: the second print goes to "-2".
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/insurance_fixture.bash"
new_installation
insurance_fixture
insurance_policies
seed_case 124 "Weißgerber"
M=$(date +%m.%Y)
# Invoice lines of case 123: an own line and a cash advance for the batch list; one cash book
# booking of this month.
line() { echo "auftr->(DbAppend(), FieldPut(FieldPos('auftrnr'),123), FieldPut(FieldPos('kennz'),'$1'), FieldPut(FieldPos('zeile'),'$2'), FieldPut(FieldPos('zugr_z_st'),'$3'), FieldPut(FieldPos('bezeich'),'$4'), FieldPut(FieldPos('betrageu'),$5), FieldPut(FieldPos('neu'),'$6'), DbCommit(), DbUnlock())"; }
OUT="$("$SVCLI" eval --home "$INST" "$(line 1 ' 1' 100 'Sarg Eiche' 1500 '')" "$(line 2 ' 2' BAR Porto 20 ka)" 2>&1)" \
  || fail "seeding the invoice lines"
"$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "kbbuch", , .F.)' 'DbAppend()' \
  "FieldPut(FieldPos('datum'), SToD('$(date +%Y%m)02'))" "FieldPut(FieldPos('auftrnr'), '   123')" \
  "FieldPut(FieldPos('tx'), 'Blumen')" "FieldPut(FieldPos('ausgeu'), 40)" 'DbCloseArea()' >/dev/null

FOREIGN="von anderem Arbeitsplatz"
# WINDOW|the keys from the case window to the print: "choose" stands for the choice of the file,
# "wait" for the moment the other program writes its file, "answer OK" for the box that names it.
while IFS='|' read -r window keys; do
  PDF="$E2E_TMP/$window.pdf"
  bg_play A <<<"$(sed "s#^choose\$#choose $PDF#; s#^wait\$#wait $SIG/$window#" <<<"${keys//;/$'\n'}")"
  reach A "$window"
  echo "$FOREIGN" >"$PDF"
  go "$window"
  bg_end A
  expect_rc 0
  [ "$(cat "$PDF")" = "$FOREIGN" ] || fail "$window: the file made after the choice was replaced"
  [ "$(head -c 4 "${PDF%.pdf}-2.pdf" 2>/dev/null)" = "%PDF" ] || fail "$window: the print is not in ${PDF%.pdf}-2.pdf"
  grep -E "^@box Drucken \| Gedruckt in die PDF-Dateie?n?: .*${PDF%.pdf}-2\.pdf.* -> OK$" <<<"$OUT" >/dev/null ||
    fail "$window: the user was not told the print went to ${PDF%.pdf}-2.pdf"
done <<T
fall|focus cStringS;type 123;press suche Nr.;choose;key Alt+D;wait;key F10;answer OK
rechnung|focus cStringS;type 123;press suche Nr.;key Alt+R;press Rechnung erstellen;choose;key Alt+D;wait;key F10;answer OK
kontrolle|focus cStringS;type 123;press suche Nr.;key Alt+R;press Auftragskontrolle;choose;key Alt+G;wait;key F10;answer OK
stapel|key Alt+R;press Stapel Barvorlagen;choose;key Alt+D;wait;key F10;answer OK
policen|focus cStringS;type 123;press suche Nr.;key Alt+G;press Policen;choose;press Drucken;wait;key F10;key F10;answer OK
police|focus cStringS;type 123;press suche Nr.;key Alt+G;press Policen;choose;key Alt+G;wait;key F10;answer OK
kasse|press Kasse;choose;press Summe je Auftrag;wait;key F10;answer OK
T

# Two desks, one chosen file: each print keeps its own file, each user is told which.
network_operation
# desk TAG CASE FILE [ANSWER]: a desk's case sheet into FILE, held with the preview open; ANSWER
# to the question about a file that is there.
desk() {
  bg_play "$1" <<P
focus cStringS
type $2
press suche Nr.
choose $3
${4:+answer $4}
key Alt+D
wait $SIG/$1_print
key F10
answer OK
wait $SIG/$1_end
P
}
# two_desks FILE [ANSWER]: desk A prints case 123, then desk B case 124, both into FILE.
two_desks() {
  rm -f "$SIG"/*
  desk A 123 "$1" "${2:-}"
  reach A A_print  # one after the other: a start while another start packs would ask "Weitermachen?"
  desk B 124 "$1" "${2:-}"
  reach B B_print
  go A_print
  reach A A_end
  go B_print
  reach B B_end
  go A_end
  go B_end
  bg_end A
  OUT_A="$OUT"
  expect_rc 0
  bg_end B
  OUT_B="$OUT"
  expect_rc 0
}
holds() { pdftotext "$1" - 2>/dev/null | grep -oE "Mustermann|Weißgerber" | sort -u | tr '\n' ' ' || true; }
told() {
  grep -qxF "@box Drucken | Gedruckt in die PDF-Datei: $2 -> OK" <<<"$1" || { OUT="$1"; fail "not told: $2"; }
}
SHARED="$E2E_TMP/gemeinsam.pdf"
two_desks "$SHARED"
[ "$(holds "$SHARED")" = "Mustermann " ] || fail "gemeinsam.pdf holds: $(holds "$SHARED"), not the first desk's print"
[ "$(holds "${SHARED%.pdf}-2.pdf")" = "Weißgerber " ] || fail "gemeinsam-2.pdf holds: $(holds "${SHARED%.pdf}-2.pdf")"
told "$OUT_A" "$SHARED"
told "$OUT_B" "${SHARED%.pdf}-2.pdf"

# A file there at the choice: Nein goes back to the chooser (cancelled there: nothing printed),
# Ja replaces it once; the next print of the run goes to "-2".
OLD="$E2E_TMP/alt.pdf"
echo "vorher" >"$OLD"
play <<P
focus cStringS
type 123
press suche Nr.
choose $OLD
answer No
choose
key Alt+D
choose $OLD
answer Yes
key Alt+D
key F10
answer OK
key Alt+D
key F10
answer OK
P
expect_rc 0
expect_line "@box In PDF-Datei drucken | Die Datei alt.pdf gibt es schon. Soll sie ersetzt werden? -> No"
expect_line "@box In PDF-Datei drucken | Die Datei alt.pdf gibt es schon. Soll sie ersetzt werden? -> Yes"
[ "$(holds "$OLD")" = "Mustermann " ] || fail "the file agreed to be replaced holds: $(cat "$OLD")"
[ "$(holds "${OLD%.pdf}-2.pdf")" = "Mustermann " ] || fail "the second print is not in alt-2.pdf"
told "$OUT" "$OLD"
told "$OUT" "${OLD%.pdf}-2.pdf"

# Both desks said Ja to the same file: it is replaced by the first print only.
echo "vorher" >"$OLD"
rm -f "${OLD%.pdf}"-*.pdf
two_desks "$OLD" Yes
[ "$(holds "$OLD")" = "Mustermann " ] || fail "alt.pdf holds: $(holds "$OLD"), not the first desk's print"
[ "$(holds "${OLD%.pdf}-2.pdf")" = "Weißgerber " ] || fail "the second desk's print is not in alt-2.pdf"
told "$OUT_A" "$OLD"
told "$OUT_B" "${OLD%.pdf}-2.pdf"
pass
