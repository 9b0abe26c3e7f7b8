# A row text typed longer than the row's text column holds (140 characters) in the description
# editor: the entry says so once, with the length it holds, and keeps the first 140 characters for
# correction; the user shortens it there and the row is saved as corrected. (The characters past
# the column were dropped without a word, and the save then blamed the cut text for not compiling.)
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"

new_installation
words="$(printf 'Lieber Kunde, %.0s' $(seq 1 12))"
typed="MsgBox(\"$words\")"
kept="${typed:0:140}"
play <<P
$(case_screen_new_row)
focus FIELD_TYPE
type P
focus FIELD_POS
type 16
focus FIELD_NAME
type Teilen
focus TEXT
maybe OK Der Text ist zu lang
type $typed
dump
key End
key Backspace
key Backspace
type ")
dump
key F10
P
expect_rc 0
expect_text "@box Hinweis | Der Text ist zu lang: hier passen höchstens 140 Zeichen."
[ "$(grep -c 'Der Text ist zu lang' <<<"$OUT")" = 1 ] || fail "the length was told other than once"
expect_line "TEXT=$kept"
expect_no_text "übersetzt nicht"
fixed="$(grep '^TEXT=' <<<"$OUT" | sed -n '2s/^TEXT=//p')"
[ "${fixed:0:130}" = "${typed:0:130}" ] && [ "${fixed: -2}" = '")' ] || fail "the text was not corrected in the entry: $fixed"
rows="$("$SVCLI" rows "$DATA" s_best)"
grep -qF -- "$fixed" <<<"$rows" || { OUT="$rows"; fail "the corrected row was not saved"; }
pass
