# The series editor at its edges, typed: "Neu" twice gives one new line, which takes the typing,
# and no blank line is saved; after a line typed with a negative number (it comes first) "Neu"
# shows the new line, not that one; a replace answered with Cancel writes nothing into the line.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
article() { echo "DbAppend(), FieldPut(FieldPos('art_lei'),'$1'), FieldPut(FieldPos('bez'),'$2'), FieldPut(FieldPos('vk_preiseu'),$3)"; }
OUT="$("$SVCLI" eval --home "$INST" "art->($(article 100 'Sarg Eiche' 900), $(article 2500 'Urne Kupfer' 250), DbCommit(), DbUnlock(), LastRec())" 2>&1)" \
  || fail "seeding the articles"

# The series' lines as "zeile:art:b1", in record order (a line never typed into has no number).
lines() { dump serie | awk -F'|' '/^[0-9]+ +\|/ { gsub(/ +$/, "", $3); gsub(/ +$/, "", $4); gsub(/^ +/, "", $2); printf "%s:%s:%s\n", $2, $3, $4 }'; }

# Two "Neu" without filling the first: the one new line takes the number, nothing blank is saved.
play <<'P'
key Alt+R
press Artikel-Serien
press Neu
press Neu
type 3
key Tab
type 100
key Tab
dump
answer Yes
key Esc
answer Yes
key F10
P
expect_rc 0
expect_line "zeile= 3"
expect_line "art=100"
got="$(lines)"
[ "$got" = "3:100:" ] || { OUT="$got"; fail "serie after Neu twice"; }

# A line numbered -1 comes before a new line in the copy's order: "Neu" shows the new line all the
# same, and leaving it untouched saves nothing of it.
play <<'P'
key Alt+R
press Artikel-Serien
press Neu
type -1
key Tab
type 2500
key Tab
press Neu
dump
answer Yes
key Esc
answer Yes
key F10
P
expect_rc 0
expect_line "zeile= 0"
expect_line "art="
got="$(lines)"
[ "$got" = "$(printf '3:100:\n-1:2500:')" ] || { OUT="$got"; fail "the series is not the lines 3 and -1"; }

before="$got"

# Replacing line -1's article through the pick, answered Cancel: the line keeps its article.
play <<'P'
key Alt+R
press Artikel-Serien
focus cArtLei
type 100
answer Cancel
press Artikel nach Nr.
key Enter
dump
answer Yes
key Esc
answer Yes
key F10
P
expect_rc 0
expect_text "@box Serieneintrag ... | ersetzen: <Ja> / anhängen: <Nein> -> Cancel"
expect_line "zeile=-1"
expect_line "art=2500"
got="$(lines)"
[ "$(sort <<<"$got")" = "$(sort <<<"$before")" ] || { OUT="$got"; fail "the cancelled replace changed the series"; }
pass
