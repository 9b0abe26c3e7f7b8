# Steps that only read a table (a print reading its printer codes and sheet parameters, a window
# opened and left unchanged, F10 with nothing typed) put nothing on the disk: none syncs a file it
# did not write, so a failing disk cannot end them in the error dialog. A typed invoice printed
# with a write error at the print's first file operation (the number drawn) is not printed and
# stays with its lines, and leaving it stores them once.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
new_installation
seed 4711 Krämer "art->($(art 100 'Sarg Eiche' 1 1500), $(art 200 'Urne Kupfer' 2 80.5), DbCommit(), DbUnlock(), LastRec())"
BEFORE="$E2E_TMP/before"
cp -a "$INST" "$BEFORE"

# Lines 1-11 type the invoice, 12 prints it, 16 closes the preview, 18 leaves the invoice storing it; 18-20 open and leave the appointments,
# 21-23 the articles.
STEPS="key Alt+R
press Rechnung erstellen
answer No
type 100
key Tab
key Enter
key Enter
key Enter
key Enter
type 200
key Tab
key Alt+D
choose $E2E_TMP/r.pdf
maybe Yes gibt es schon
maybe OK Gedruckt
key F10
maybe Yes speichern
key Esc
press Termine
key Esc
key Alt+R
press Artikel/Leistungen
key F10"
SORVANTA_COUNT_WRITES="$E2E_TMP/ops" play <<<"$STEPS"
expect_rc 0
synced="$(awk '$2 == "play" { line = $3; next } $2 == "write" || $2 == "truncate" { w[line " " $3] = 1 }
  $2 == "sync" && line != "" && !w[line " " $3] { print "line " line ": sync " $3 }' "$E2E_TMP/ops" | sort -u)"
[ -z "$synced" ] || { OUT="$synced"; fail "steps sync files they did not write"; }

# The print met by a write error at its first file operation, drawing the invoice's number: told
# in a plain box, nothing is printed without the number, the invoice window keeps its lines, and
# leaving it stores them.
at="$(awk '$2 == "play" && $3 == 12 { print $1 + 1; exit }' "$E2E_TMP/ops")"
rm -rf "$INST"; cp -a "$BEFORE" "$INST"
SORVANTA_WRITE_ERROR_ONCE_AT=$at play <<P
maybe OK A C H T U N G
maybe OK Hinweis
maybe Abbrechen Fehler
$(head -18 <<<"$STEPS")
P
expect_rc 0
expect_no_text "@box Fehler"
expect_text "Es wird keine Rechnungsnummer vergeben: Die Tabelle mwstdat.dbf kann nicht geschrieben werden."
expect_no_text "Gedruckt in die PDF-Datei"
[ "$(dump auftr | grep -cE '^[0-9]+ +\| *4711\|')" -eq 2 ] || { OUT="$(dump auftr)"; fail "the two typed lines are not stored once each"; }
pass
