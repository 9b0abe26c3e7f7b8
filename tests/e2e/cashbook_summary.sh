# Both printed summaries of the cash book ("Summe je Text", "Summe je Auftrag") put their first row,
# the run of rows without a text number, on a line of its own below the column headings.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
M=$(date +%m.%Y)
for summary in "Summe je Text" "Summe je Auftrag"; do
  new_installation
  PDF="$E2E_TMP/summe.pdf"
  rm -f "$PDF"
  play <<P
press Kasse
key Enter
type 05.$M
key Enter
key Enter
type 1001
key Enter
key Esc
type 10
key Enter
key Enter
type 15.50
key Enter
type 2.25
key Enter
type 06.$M
key Enter
key Enter
key Enter
key Enter
type Sarg
key Enter
key Esc
type 1000
key Enter
key Enter
choose $PDF
press $summary
key F10
answer OK
key F10
P
  expect_rc 0
  [ -s "$PDF" ] || fail "$summary: no PDF written"
  TEXT="$(pdftotext -layout "$PDF" -)"
  OUT="$TEXT"
  grep -qE '^Nr\. +Text +Auftrag +Einnahmen +Ausgaben$' <<<"$TEXT" || fail "$summary: the headings share their line"
  grep -A1 -E '^Nr\. ' <<<"$TEXT" | tail -1 | grep -qE '^- +1000\.00$' || fail "$summary: no first row below the headings"
  grep -qE '^10 +Barvorlage +1001 +15\.50 +2\.25$' <<<"$TEXT" || fail "$summary: no row of text 10"
  grep -qE '^ +Summe +1015\.50 +2\.25$' <<<"$TEXT" || fail "$summary: no sums"
  rm -rf "$INST" "$HOME"
done
pass
