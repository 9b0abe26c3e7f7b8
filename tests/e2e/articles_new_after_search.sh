# "Neu" after a search, in the article and the series dialog: the typed number goes into the
# number, Tab moves on in the form's order and the typed name lands in the name, never in the
# search row. The search is started with Enter in the search row and with the search button.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
article() { echo "DbAppend(), FieldPut(FieldPos('art_lei'),'$1'), FieldPut(FieldPos('bez'),'$2'), FieldPut(FieldPos('vk_preiseu'),$3)"; }
OUT="$("$SVCLI" eval --home "$INST" "art->($(article 100 'Sarg Eiche' 900), $(article 2500 'Urne Kupfer' 250), DbCommit(), DbUnlock(), LastRec())" 2>&1)" \
  || fail "seeding the articles"

for start in "key Enter" "press suche Bez."; do
  play <<P
key Alt+R
press Artikel/Leistungen
focus cArtBez
type Urn
$start
key Enter
press Neu
type 900
key Tab
type Name neun
key Tab
dump
key F10
answer Yes
key F10
P
  expect_rc 0
  expect_line "cArtBez=Urn"
  expect_line "cArtLei="
  expect_line "art_lei=900"
  expect_line "bez=Name neun"
  expect_in_table art "|900   |Name neun "
  # The next round makes the same number again: this one goes.
  "$SVCLI" eval --home "$INST" "art->(DbGoTop(), DbEval({|| DbDelete()}, {|| art_lei = '900'}), DbCommit())" >/dev/null
done

# The series: a line picked through the article search (into the empty series, no question), then
# "Neu", a line number, Tab and an article number; leaving without saving.
play <<'P'
key Alt+R
press Artikel-Serien
focus cArtBez
type Urn
press Artikel nach Text
key Enter
press Neu
type 6
key Tab
type 2500
dump
answer No
key Esc
answer Yes
key F10
P
expect_rc 0
expect_line "cArtLei="
expect_line "zeile= 6"
expect_line "art=2500"
pass
