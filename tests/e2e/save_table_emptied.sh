# A window holds typed changes; another program empties its table, or cuts it to its header; the
# user presses F10. Over every window that saves into a table: the damage is told, the save says
# that nothing was stored, the window stays with the typing, nothing is written into the file (no
# journal left either), and the window is left only through its own question. Before, the cash
# book's save went past the bookings it could no longer read, counted as done and closed the
# window; the appointments' window closed with the typed appointment; and a record editor's later
# close, and the case window's end, dropped the refused typing without a word. The cash book once more with the file put back
# before the next start: its F10 then stores each typed item once.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/damage.bash"
new_installation
invoice_fixture
policies_fixture
cashbook_fixture
series_fixture
seed_case 4712 Dritter
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"

# cut_under TABLE KIND: another program's doing: emptied, or cut to its header (no record left).
cut_under() {
  if [ "$2" = empty ]; then
    : >"$DATA$1"
  else
    truncate -s "$(/usr/bin/python3 -c 'import struct,sys; print(struct.unpack_from("<H", open(sys.argv[1], "rb").read(), 8)[0])' "$DATA$1")" "$DATA$1"
  fi
}

M=$(date +%m.%Y)
# A booking typed into the first empty row below the month's five.
CASH_BOOKING="key Ctrl+PgUp
key Down
key Down
key Down
key Down
key Down
key Enter
type 06.$M
key Enter
key Enter
key Enter
key Enter
type Kerzen
key Enter
key Esc
key Enter
type 8,15
key Enter"
# Rows: the table, the play lines that open its window from the case window and type into it, the
# window's title, a line of its dump after F10 that shows the typing, and the user's way out
# without the typing (the window's own question answered).
ROWS=(
  "kbbuch.dbf|press Kasse\nkey Ctrl+Del|K a s s e n b u c h|nSumme0=        0,00|answer No\nkey Esc"
  "kbbuch.dbf|press Kasse\n${CASH_BOOKING//$'\n'/\\n}|K a s s e n b u c h|nSumme1=      366,65|answer No\nkey Esc"
  "best.dbf|${SEARCH//$'\n'/\\n} 4712\npress suche Nr.\nfocus name\nkey End\ntype T\nkey Tab|Sorvanta  -  Bestattungen Ombra  -  Velmingen|name=DritterT|answer Yes\nanswer OK\nkey F10"
  "term.dbf|press Termine\npress Neu\ntype 15032024\nkey Tab\ntype Besprechung|Eingabe/Änderung von Terminen|tx=Besprechung|maybe OK Nur lesen\nmaybe Yes ohne Speichern schließen\nkey Esc"
  "auftr.dbf|${SEARCH//$'\n'/\\n} 4711\npress suche Nr.\nkey Alt+R\npress Rechnung erstellen\nkey Ctrl+Del|Rechnung|nSumme=       92,50|answer No\nkey Esc"
  "vv.dbf|${SEARCH//$'\n'/\\n} 123\npress suche Nr.\nkey Alt+G\npress Policen\npress Löschen\nanswer Yes|Versicherungsanschreiben zu Auftrag    123 / Verstorbener: Muster,  / Auftraggeber: ,|name1=***gelöscht***|answer No\nkey Esc"
  "art.dbf|key Alt+R\npress Artikel/Leistungen\nfocus bez\nkey End\ntype X\nkey Tab|Eingabe/Änderung von Artikeln/Leistungen|bez=Sarg EicheX|maybe OK Nur lesen\nmaybe Yes ohne Speichern schließen\nkey Esc"
  "kbtext.dbf|press Kasse\npress Standardtexte\npress Neu\ntype 20\nkey Tab\ntype Kerzen\nkey Tab|Eingabe/Änderung von Standardtexten für die Kasse|= Kerzen|answer No\nkey Esc\nmaybe No speichern\nkey Esc"
  "serie.dbf|${SERIES_CHANGE//$'\n'/\\n}|Eingabe/Änderung von Artikel-Serien|&bZ1=Blumen|maybe No speichern\nkey Esc"
)
for kind in empty header; do
  for row in "${ROWS[@]}"; do
    IFS='|' read -r table typing title shown leave <<<"$row"
    fresh
    rm -f "$SIG"/*
    # The standard texts' save opens the table anew and asks about it: "Nein" keeps it as it is;
    # its word that nothing was stored is a window of its own, closed with Enter, and its rows
    # are a list that the dump does not show (the typed row is looked up). The case window's F10
    # ends the program, which asks again when the case is not stored.
    after=""
    [ "$table" != kbtext.dbf ] || after='dump
key Enter
eval Iif(DbSeek("20"), AllTrim(tx), "fehlt")'
    bg_play A <<P
$(printf '%b' "$typing")
wait $SIG/cut
maybe OK in sie wird nichts geschrieben
maybe No Soll die Tabelle
maybe OK Indexdatei beschädigt
maybe OK Nur lesen
maybe OK Das Eingegebene bleibt im Fenster
maybe No ohne Speichern schließen
maybe Yes Programm sofort beenden
maybe No Trotzdem beenden
key F10
$after
dump
$(printf '%b' "$leave")
P
    reach A cut
    cut_under "$table" "$kind"
    left="$(sum "$table")"
    go cut
    bg_end A
    what="$table ($kind): $(head -c 60 <<<"$typing")"
    [ -n "${E2E_SHOW:-}" ] && { echo "== $what"; grep -aE "^@box|^@dialog" <<<"$OUT"; }
    expect_rc 0
    expect_no_text "@box Fehler"
    expect_text "@box Tabelle beschädigt | Die Tabelle $table ist beschädigt: "
    expect_text "nicht gespeichert"
    if [ "$table" = kbtext.dbf ]; then expect_line "@dialog A C H T U N G !"; fi
    [ "$(grep -x "@dialog .*" <<<"$OUT" | tail -1)" = "@dialog $title" ] || fail "$what: the window did not stay"
    expect_line "$shown"
    # A record editor keeps asking while the table refuses: the typing is never left silently.
    case "$leave" in *"ohne Speichern"*) expect_text "Das Fenster ohne Speichern schließen? -> Yes" ;; esac
    # The case window's end drops the typing its record no longer takes with the word, not in silence.
    [ "$table" != best.dbf ] || [ "$(grep -c '^@box Nur lesen' <<<"$OUT")" = 2 ] || fail "$what: the end dropped the typing without a word"
    [ "$(sum "$table")" = "$left" ] || fail "$what: written after the other program"
    [ -z "$(find "$INST" -name '*.svjrn' -size +0)" ] || fail "$what: a journal was left"
  done
done

# The cash book: the booking file put back before the next start (the emptied one was its only
# copy in the program's eyes): the start is silent, and the deletion and a new booking typed
# again are stored, each once.
fresh
rm -f "$SIG"/*
cp "${DATA}kbbuch.dbf" "$E2E_TMP/kbbuch.dbf"
bg_play A <<P
press Kasse
$CASH_BOOKING
key Esc
key Ctrl+PgUp
key Ctrl+Del
wait $SIG/cut
maybe OK Tabelle beschädigt
maybe OK Nur lesen
key F10
dump
answer No
key Esc
P
reach A cut
cut_under kbbuch.dbf empty
go cut
bg_end A
expect_rc 0
expect_text "Die Eingabe wird nicht gespeichert."
expect_line "@dialog K a s s e n b u c h"
cp "$E2E_TMP/kbbuch.dbf" "${DATA}kbbuch.dbf"
play <<P
press Kasse
$CASH_BOOKING
key Esc
key Ctrl+PgUp
key Ctrl+Del
key F10
dump
P
expect_rc 0
expect_no_text "beschädigt"
expect_no_line "@dialog K a s s e n b u c h"
rows="$(dump kbbuch | grep -E '^[0-9]+ +\|')"
[ "$(wc -l <<<"$rows")" -eq 5 ] && ! grep -q Einlage <<<"$rows" || { OUT="$rows"; fail "after the file was put back: not the four expenses and the new booking"; }
for t in Porto Blumen Kopien Miete Kerzen; do [ "$(grep -c "|$t " <<<"$rows")" -eq 1 ] || { OUT="$rows"; fail "$t not once"; }; done
pass
