# The series editor at its edges, typed: "Neu" twice lands on the older blank line and both blank
# lines are saved; a line typed with a negative number comes first, so "Neu" lands on it; a
# replace answered with Cancel writes nothing into the line.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
article() { echo "DbAppend(), FieldPut(FieldPos('art_lei'),'$1'), FieldPut(FieldPos('bez'),'$2'), FieldPut(FieldPos('vk_preiseu'),$3)"; }
OUT="$("$SVCLI" eval --home "$INST" "art->($(article 100 'Sarg Eiche' 900), $(article 2500 'Urne Kupfer' 250), DbCommit(), DbUnlock(), LastRec())" 2>&1)" \
  || fail "seeding the articles"

# The series' lines as "zeile:art:b1", in record order (a line never typed into has no number).
lines() { dump serie | awk -F'|' '/^[0-9]+ +\|/ { gsub(/ +$/, "", $3); gsub(/ +$/, "", $4); gsub(/^ +/, "", $2); printf "%s:%s:%s\n", $2, $3, $4 }'; }

# Two "Neu" without filling the first: the focus is in the older blank line, which takes the number.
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
[ "$got" = "$(printf '3:100:\n::')" ] || { OUT="$got"; fail "serie after Neu twice"; }

# A line numbered -1 comes before a new line: "Neu" shows it, with its number in the entry.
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
expect_line "zeile=-1"
expect_line "art=2500"
got="$(lines)"
grep -qx -- "-1:2500:" <<<"$got" || { OUT="$got"; fail "the line -1 was not saved"; }
[ "$(grep -c '^::$' <<<"$got")" -eq 2 ] || { OUT="$got"; fail "the new blank line was not saved"; }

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
