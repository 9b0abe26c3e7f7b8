# Articles and the article series from the case window: an article typed in, a duplicate number
# refused, the article found by a text typed into the search row, then a series line filled
# through the article pick and saved with Esc and Yes.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation

play <<'P'
key Alt+R
press Artikel/Leistungen
dump
press Neu
type 100
key Tab
type Sarg Eiche
key Tab
type Eichensarg massiv
key Tab
type 1
key Tab
key Tab
key Tab
type 1500
key Tab
focus cArtBez
type Eiche
key Enter
dump
key Enter
press Neu
type 100
key Tab
dump
key F10
answer Yes
key F10
P
expect_rc 0
expect_line "@dialog Eingabe/Änderung von Artikeln/Leistungen"
expect_line "@dialog Artikel suchen"
expect_in_table art "Sarg Eiche"
[ "$(dump art | grep -c '100')" -ge 1 ] || fail "article 100 not stored"
[ "$(dump art | grep -c 'Sarg Eiche')" -eq 1 ] || fail "article stored twice"

play <<'P'
key Alt+R
press Artikel-Serien
dump
press Neu
type 1
key Tab
type 100
key Tab
answer Yes
press Artikel nach Nr.
key Enter
dump
answer Yes
key Esc
answer Yes
key F10
P
expect_rc 0
expect_line "@dialog Eingabe/Änderung von Artikel-Serien"
expect_text "@box Serieneintrag ... | ersetzen: <Ja> / anhängen: <Nein> -> Yes"
expect_text "@box SERIE für RECHNUNG beenden. | Änderungen speichern? -> Yes"
expect_in_table serie "Sarg Eiche"
ls "$DATA" | grep -qi '^se8' && fail "a series work file was left: $(ls "$DATA" | grep -i '^se8')"
pass
