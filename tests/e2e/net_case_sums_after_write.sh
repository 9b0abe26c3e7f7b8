# A window shows its record as stored after its own write. B shows a record; A then stores into
# it (a save of another window); B types into one field and leaves it: B's window now shows what
# A stored in the fields B did not type into, and the record keeps A's values with B's typing
# (B's write puts back nothing it read). The case window after A's policy paid with 100.00
# ("Policen", F10) and A's first name; the articles window after A's invoice sold one of the article.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/insurance_fixture.bash"
new_installation
insurance_fixture
insurance_policies
OUT="$("$SVCLI" eval --home "$INST" "art->(DbAppend(), FieldPut(FieldPos('art_lei'),'100'), FieldPut(FieldPos('bez'),'Sarg Eiche'), FieldPut(FieldPos('ausg'),'1'), FieldPut(FieldPos('mwst_schl'),'3'), FieldPut(FieldPos('vk_preiseu'),1500), FieldPut(FieldPos('bestand'),10), DbCommit(), DbUnlock())" 2>&1)" \
  || fail "seeding the article"
network_operation

# shown_after_write OPEN TYPED STORE PAIR...: B shows the record with OPEN (script lines) and dumps
# it; A plays STORE; B plays TYPED (typing into a field and leaving it) and dumps again. Each PAIR
# "BEFORE|AFTER" is a line of B's first dump and one of its second.
shown_after_write() {
  local open=$1 typed=$2 store=$3 pair first second; shift 3
  rm -f "$SIG"/*
  bg_play B <<P
$open
dump
wait $SIG/a_saved
$typed
dump
P
  reach B a_saved
  play <<<"$store"
  expect_rc 0
  go a_saved; bg_end B; expect_rc 0
  expect_no_text "@box"
  first="$(awk '/^@dialog/ { n++ } n == 1' <<<"$OUT")"
  second="$(awk '/^@dialog/ { n++ } n == 2' <<<"$OUT")"
  for pair in "$@"; do
    grep -qxF -- "${pair%%|*}" <<<"$first" || fail "B did not show at first: ${pair%%|*}"
    grep -qxF -- "${pair#*|}" <<<"$second" || fail "after its write B does not show: ${pair#*|}"
  done
}

shown_after_write "" $'focus name\nkey Home\nkey Shift+End\ntype Musterfrau\nkey Tab' \
  $'focus vorname\nkey Home\nkey Shift+End\ntype Moritz\nkey Tab\nkey Alt+G\npress Policen\nfocus &b_b_g\nkey Ctrl+Y\ntype 100\nkey Tab\nkey F10\ndump' \
  "&v_m=        0,00|&v_m=      100,00" "&t_l=        0,00|&t_l=    4.900,00" "&v_mh=        0,00|&v_mh=      195,58" \
  "vorname=Max|vorname=Moritz" "name=Mustermann|name=Musterfrau"
d="$(dump best)"
grep -qE '\|Moritz +\|Musterfrau +\|.*\| +100\.00\| +9583\.57\| +4900\.00\|$' <<<"$d" ||
  { OUT="$d"; fail "best does not hold A's sums and first name with B's name"; }

shown_after_write $'key Alt+R\npress Artikel/Leistungen' $'focus bez2\ntype Eiche massiv\nkey Tab' \
  $'key Alt+R\npress Rechnung erstellen\nanswer No\ntype 100\nkey Tab\nkey F10\nanswer Yes\nkey F10' \
  "bestand=     10|bestand=      9" "bez2=|bez2=Eiche massiv"
d="$(dump art)"
grep -qE '^1 +\|100 +\|Sarg Eiche +\|Eiche massiv +\|.*\| +9\| +1\|' <<<"$d" ||
  { OUT="$d"; fail "art does not hold the stock after A's sale with B's text"; }
pass
