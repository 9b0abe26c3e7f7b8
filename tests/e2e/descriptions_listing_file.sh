# "Liste" in the screen editor on a new installation prints to a PDF file: a message names the
# file, and the file holds the listing.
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
pdftotext "$pdf" - | grep -q "Beschreibung der BS-Maske" || fail "the file holds no listing"
pass
