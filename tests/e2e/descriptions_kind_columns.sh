# A row kind typed over another one in the screen editor: "XY" typed at the start of row 1 of s_art
# (art_lei, an entry) keeps "X", a list box, which reads neither the entry's length, help number and
# label box nor its label. F10 asks, naming the row and those columns: No keeps the editor on the
# row as typed; the kind typed back saves without a question and the article dialog has its
# "Art-Nr.:" entry. Yes saves the row as typed. Every shipped screen still saves without the question.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
# Each shipped screen (in the order of the editor's pick list) saved from the editor as it is: no
# question, no refusal.
seen=""
for n in 1 2 3 4 5 6 7 8 9 10 11 12 13 14; do
  play <<P
press Formulare
press Masken
press Bearbeiten
$(editor_pick "$n")
dump
key F10
key Esc
P
  expect_rc 0
  expect_no_text "@box"
  expect_no_text "A C H T U N G"
  seen+="$(grep -m1 "^@dialog Eingabe/Änderung von: " <<<"$OUT" | sed 's/.*: //') "
done
[ "$seen" = "s_art s_best s_files s_form s_kass s_kast s_kont s_prnt s_rech s_serie s_stap s_term s_vers s_vv " ] ||
  fail "screens saved: $seen"

Q="@box Speichern | Nr. 10 (art_lei): Typ X liest FIELD_LEN, FIELD_DEC, SPAT, ZEIT, BRT, TEXT nicht. Was dort steht, wirkt nicht. Trotzdem speichern?"
play <<'P'
press Formulare
press Masken
press Bearbeiten
focus FIELD_TYPE
key Home
type XY
answer No
key F10
dump
focus FIELD_TYPE
key Home
type C
key F10
key Esc
key Alt+R
press Artikel/Leistungen
dump
P
expect_rc 0
expect_line "$Q -> No"
expect_line "@dialog Eingabe/Änderung von: s_art"
expect_line "FIELD_TYPE=X"
expect_line "@label Art-Nr.:"
[ "$(grep -c "^@box Speichern" <<<"$OUT")" -eq 1 ] || fail "asked again after the kind was typed back"
"$SVCLI" rows "$DATA" s_art | grep -q "^art_lei	C	" || fail "art_lei is not the entry it was"

play <<'P'
press Formulare
press Masken
press Bearbeiten
focus FIELD_TYPE
key Home
type X
answer Yes
key F10
key Esc
P
expect_rc 0
expect_line "$Q -> Yes"
"$SVCLI" rows "$DATA" s_art | grep -q "^art_lei	X	" || fail "the row was not saved as typed"
pass
