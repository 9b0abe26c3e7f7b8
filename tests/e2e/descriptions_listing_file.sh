# "Liste" in the screen editor on a new installation prints to a PDF file: a message names the
# file, and the file holds the listing, headed by the description's name, whose numbers stay in
# their columns (no "60.024.0"). The sheet editor's listing is headed by its description too.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
press Formulare
press Masken
press Bearbeiten
answer OK
press Liste
key Esc
key Esc
P
expect_rc 0
expect_text "@box Liste | Die Liste steht in der Datei "
pdf="$(sed -n 's/^@box Liste | Die Liste steht in der Datei \(.*\)\. -> OK$/\1/p' <<<"$OUT")"
[ -f "$pdf" ] || fail "the named file $pdf is not there"
command -v pdftotext >/dev/null || { echo "skip: pdftotext missing"; pass; exit 0; }
text="$(pdftotext -layout "$pdf" -)"
grep -qE "^ *Beschreibung der BS-Maske :s_art$" <<<"$text" || { OUT="$text"; fail "the listing is not headed by s_art"; }
glued="$(grep -E '[0-9]\.[0-9]+\.[0-9]' <<<"$text" | head -3)" || true
[ -z "$glued" ] || { OUT="$glued"; fail "numbers of the listing run into each other"; }
grep -qE '^art_lei +C +6 +602 +10 +75 +1 +60 +24 +T' <<<"$text" || { OUT="$text"; fail "the row of art_lei is not in its columns"; }

play <<'P'
press Formulare
press Blätter
press Bearbeiten
answer OK
press Liste
key Esc
key Esc
P
expect_rc 0
pdf="$(sed -n 's/^@box Liste | Die Liste steht in der Datei \(.*\)\. -> OK$/\1/p' <<<"$OUT")"
[ -f "$pdf" ] || fail "the named file $pdf is not there"
text="$(pdftotext -layout "$pdf" -)"
grep -qE "^ *Beschreibung des Formulars :bl_b$" <<<"$text" || { OUT="$text"; fail "the sheet listing is not headed by bl_b"; }
pass
