# The case sheet from a typed case: the kind of funeral prints as its word, and every page of a
# long note names the order and the deceased, so a loose page finds its case again.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
export SORVANTA_PDF_DIR="$E2E_TMP/pdf"
{
  printf '%s\n' "focus cStringN" "type 4711" "press Neu" "focus name" "type Weißgerber" \
    "key Alt+B" "focus best_art" "type f" "key Alt+N" "focus NOTIZ"
  # Enough lines to run the note over two pages.
  for i in $(seq 1 60); do printf 'type Notizzeile %02d zum Auftrag\nkey Enter\n' "$i"; done
  printf '%s\n' "choose PDF" "key Alt+D" "key F10" "answer OK" "answer Yes" "key F10"
} >"$E2E_TMP/play"
play <"$E2E_TMP/play"
expect_rc 0
pdf="$(ls "$SORVANTA_PDF_DIR"/*.pdf 2>/dev/null | head -1)"
[ -n "$pdf" ] || fail "no PDF was printed"
command -v pdftotext >/dev/null || { echo "skip: pdftotext missing"; exit 77; }
text="$(pdftotext -layout "$pdf" -)"
OUT="$text"
grep -q "Bestattungsart:.*Feuerbestattung" <<<"$text" || fail "the kind of funeral is not printed as its word"
grep -q "Notizzeile 60" <<<"$text" || fail "the note's last line is missing"
pages="$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')"
((pages >= 2)) || fail "the note did not run over to a second page ($pages page)"
for p in $(seq 2 "$pages"); do
  page="$(pdftotext -layout -f "$p" -l "$p" "$pdf" -)"
  grep -q "4711" <<<"$page" && grep -q "Weißgerber" <<<"$page" ||
    { OUT="$page"; fail "page $p does not name the order and the deceased"; }
done
pass
