# The windows that edit a table's own records (the articles, the insurers' address book, the
# appointments) store the record at F10 or Esc: the program killed from outside right after it, the next start has the record
# whole (a new one and a changed one), and the next step of the user finds it there.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
new_installation

# killed NAME < SCRIPT: the script, then the program killed where it waits after its last line.
killed() {
  local script; script="$(cat)"
  bg_play K <<<"$script
wait $SIG/$1"
  kill_held K "$1"

}

killed article_new <<'P'
key Alt+R
press Artikel/Leistungen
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
key F10
P
rows="$(dump art | grep -E '^[0-9]+ +\|' || true)"
[ "$(wc -l <<<"$rows")" -eq 1 ] && grep -qE '\|100 +\|Sarg Eiche +\|Eichensarg massiv' <<<"$rows" && grep -q '1500' <<<"$rows" \
  || { OUT="$rows"; fail "the new article is not on disk whole after the kill"; }

killed article_changed <<'P'
key Alt+R
press Artikel/Leistungen
focus bez
key Ctrl+Y
type Sarg Buche
key Tab
key F10
P
rows="$(dump art | grep -E '^[0-9]+ +\|' || true)"
grep -qE '\|100 +\|Sarg Buche +\|' <<<"$rows" || { OUT="$rows"; fail "the changed article is not on disk after the kill"; }

killed address_new <<'P'
key Alt+G
press Adressbuch
press Neu
focus verskz
type HUK
focus name1
type HUK-COBURG
focus plz_ort
type 96444 Coburg
key F10
P
rows="$(dump vers | grep -E '^[0-9]+ +\|' || true)"
grep -qE '\|HUK +\|.*HUK-COBURG.*96444 Coburg' <<<"$rows" || { OUT="$rows"; fail "the new address is not on disk whole after the kill"; }

killed appointment_new <<'P'
focus cStringN
type 4711
press Neu
focus name
type Mustermann
press Termine
press Neu
type 15032024
key Tab
type Besprechung Meier
key Esc
P
rows="$(dump term | grep -E '^[0-9]+ +\|' || true)"
grep -qE '20240315.*Besprechung Meier|Besprechung Meier.*20240315' <<<"$rows" \
  || { OUT="$rows"; fail "the new appointment is not on disk whole after the kill"; }

# The next start shows the article as stored.
play <<'P'
key Alt+R
press Artikel/Leistungen
dump
key F10
P
expect_rc 0
expect_text "Sarg Buche"
pass
