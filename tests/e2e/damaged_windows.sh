# A window that edits a copy of a shared list (the policies of a case, the cash book, an order's
# invoice and its batch, the article series, the cash book's standard texts, a description) over a
# table the user left damaged ("Nein" at the start): typing into it is refused at once with the
# table's own word, as for the case window, not by the window's save after the user typed; the
# window closes by F10, Esc and the close button, the program ends in order, and the table stays
# byte for byte. "Ja" takes the table and the typing is stored.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/damage.bash"
new_installation
invoice_fixture
policies_fixture
cashbook_fixture
seed_case 4712 Dritter  # the last case: a cut of best.dbf takes it, not the policies' or the invoice's
# Two lines of the article series (the cut takes the second).
line() { echo "DbAppend(), FieldPut(FieldPos('zeile'),$1), FieldPut(FieldPos('art'),'$2'), FieldPut(FieldPos('b1'),'$3')"; }
OUT="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T.,,"serie",,.F.)' 'OrdListAdd("xserie")' "$(line 1 100 'Sarg Eiche')" \
  "$(line 2 200 'Urne Kupfer')" 'DbCloseArea()' 2>&1)" || fail "seeding the series"
# A second standard text of the cash book beside the shipped "10" (the cut takes it).
OUT="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T.,,"kbtext",,.F.)' 'OrdListAdd("xkbtext")' \
  "DbAppend(), FieldPut(FieldPos('txnr'),'20'), FieldPut(FieldPos('tx'),'Kerzen')" 'DbCloseArea()' 2>&1)" \
  || fail "seeding the standard texts"
WHOLE="$E2E_TMP/whole"
cp -a "$INST" "$WHOLE"

# cut TABLE: the end mark and the last byte of the last record gone.
cut() {
  /usr/bin/python3 - "$DATA$1" <<'PY'
import sys
p = sys.argv[1]
b = open(p, "rb").read()
if b[-1:] == b"\x1a": b = b[:-1]
open(p, "wb").write(b[:-1])
PY
}
# fresh TABLE: the whole installation again, TABLE cut.
fresh() { rm -rf "$INST"; cp -a "$WHOLE" "$INST"; cut "$1"; }
# words: how many times the play's typing or commands were refused with "Nur lesen".
words() { grep -c '^@box Nur lesen' <<<"$OUT" || true; }
# taken TABLE OPEN TYPING: "Ja" to the cut TABLE, the window opened, typed into and saved with F10.
taken() {
  fresh "$1"
  play <<P
answer Yes
$(printf '%b' "$2")
$(printf '%b' "$3")
key F10
key F10
answer Yes
P
  expect_rc 0
  expect_no_text "@box Nur lesen"
}
name2() {
  "$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "vv", , .T.)' 'DbGoto(1)' "AllTrim(FieldGet(FieldPos('name2')))" 2>&1 | tail -1
}

# Each row: the table, the keys that open the window from the case window, the keys that type
# into its first row, the way out (and its answer; in the cash book and the invoice the first Esc
# leaves the cell the Enter or Tab went on to). The invoice's typing replaces the article of its
# first line; a line key is refused as typing is; so is the typing while a table the window's save
# writes besides is damaged (the articles' stock for the invoice, the case's sums for the policies).
MY="$(date +%m.%Y)"
# The policies are case 123's, the invoice case 4711's.
POLICIES="${SEARCH//$'\n'/\\n} 123\npress suche Nr.\nkey Alt+G\npress Policen"
INVOICE="${SEARCH//$'\n'/\\n} 4711\npress suche Nr.\nkey Alt+R\npress Rechnung erstellen"
ROWS=(
  "kbbuch.dbf|press Kasse|answer OK\nkey Enter\ntype 06.$MY\nkey Enter|key F10"
  "kbbuch.dbf|press Kasse|answer OK\nkey Enter\ntype 06.$MY\nkey Enter|key Esc\nanswer Yes\nkey Esc"
  "kbbuch.dbf|press Kasse|answer OK\nkey Enter\ntype 06.$MY\nkey Enter|close"
  "kbbuch.dbf|press Kasse|answer OK\nkey Ctrl+Del|key F10"
  "vv.dbf|$POLICIES|answer OK\nfocus name2\ntype Zweig Nord\nkey Tab|key F10"
  "vv.dbf|$POLICIES|answer OK\nfocus name2\ntype Zweig Nord\nkey Tab|answer Yes\nkey Esc"
  "vv.dbf|$POLICIES|answer OK\nfocus name2\ntype Zweig Nord\nkey Tab|close"
  "vv.dbf|$POLICIES|answer OK\nfocus name2\ntype Zweig Nord\nkey F10|"
  "best.dbf|$POLICIES|answer OK\nfocus name2\ntype Zweig Nord\nkey Tab|key F10"
  "auftr.dbf|$INVOICE\nanswer OK|answer OK\ntype 200\nkey Tab|key F10"
  "auftr.dbf|$INVOICE\nanswer OK|answer OK\ntype 200\nkey Tab|key Esc\nanswer Yes\nkey Esc"
  "auftr.dbf|$INVOICE\nanswer OK|answer OK\ntype 200\nkey Tab|close"
  "auftr.dbf|$INVOICE\nanswer OK|answer OK\ntype 200\nkey F10|"
  "auftr.dbf|$INVOICE\nanswer OK|answer OK\nkey Ctrl+Del|key F10"
  "auftr.dbf|$INVOICE\nanswer OK|answer OK\nkey Alt+Ins|key Esc\nanswer No"
  "art.dbf|$INVOICE|answer OK\ntype 200\nkey Tab|key F10"
  "serie.dbf|key Alt+R\npress Artikel-Serien|answer OK\nfocus art\ntype 300\nkey Tab|key F10"
  "serie.dbf|key Alt+R\npress Artikel-Serien|answer OK\nfocus art\ntype 300\nkey Tab|key Esc\nanswer Yes"
  "serie.dbf|key Alt+R\npress Artikel-Serien|answer OK\nfocus art\ntype 300\nkey Tab|close"
  "serie.dbf|key Alt+R\npress Artikel-Serien|answer OK\npress Neu|key Esc\nanswer Yes"
  "kbtext.dbf|press Kasse\npress Standardtexte|answer OK\nmark browse 1\ntype 30\nkey Tab|key F10\nkey F10"
  "kbtext.dbf|press Kasse\npress Standardtexte|answer OK\nmark browse 1\ntype 30\nkey Tab|key Esc\nanswer Yes\nkey F10"
  "kbtext.dbf|press Kasse\npress Standardtexte|answer OK\nmark browse 1\ntype 30\nkey Tab|close\nkey F10"
  "kbtext.dbf|press Kasse\npress Standardtexte|answer OK\npress Neu|key F10\nkey F10"
  "s_art.dbf|press Formulare\npress Masken\npress Bearbeiten|answer OK\nfocus TEXT\ntype X\nkey Tab|key F10\nkey Esc"
  "s_art.dbf|press Formulare\npress Masken\npress Bearbeiten|answer OK\nfocus TEXT\ntype X\nkey Tab|key Esc\nkey Esc"
  "s_art.dbf|press Formulare\npress Masken\npress Bearbeiten|answer OK\nfocus TEXT\ntype X\nkey Tab|close\nkey Esc"
  "s_art.dbf|press Formulare\npress Masken\npress Bearbeiten|answer OK\npress Neu|key F10\nkey Esc"
)
for row in "${ROWS[@]}"; do
  IFS='|' read -r table open typing out <<<"$row"
    fresh "$table"
  before="$(sha256sum <"$DATA$table")"
  play <<P
answer No
$(printf '%b' "$open")
$(printf '%b' "$typing")
$(printf '%b' "$out")
dump
key F10
answer Yes
P
  expect_rc 0
  expect_text "@box Tabelle beschädigt | Die Tabelle $table ist beschädigt: "
  expect_text "@box Nur lesen | Die Tabelle $table ist beschädigt: der letzte Datensatz ist unvollständig. Sie kann bis zum nächsten Start nur gelesen werden. Die Eingabe wird nicht gespeichert. -> OK"
  # The invoice says at its opening that a line of its order was cut (the cut takes 4711's last).
  if [ "$table" = auftr.dbf ]; then
    expect_text "@box Nur lesen | Die Tabelle auftr.dbf ist beschädigt: der letzte Datensatz ist unvollständig. Sie kann bis zum nächsten Start nur gelesen werden. Eine unvollständige Zeile gehört zu diesem Auftrag: Sie fehlt in der Rechnung und in ihrer Summe. -> OK"
    [ "$(words)" = 2 ] || fail "$row: the typing was refused more than once"
  else
    [ "$(words)" = 1 ] || fail "$row: the typing was refused more than once"
  fi
  expect_no_text "@box Fehler"
  # The window is closed: the dump shows the case window.
  expect_text "@dialog Sorvanta  -  "
  expect_no_text "@dialog Versicherungsanschreiben"
  expect_no_text "@dialog K a s s e n b u c h"
  expect_no_text "@dialog Rechnung"
  expect_no_text "@dialog Eingabe/Änderung von Artikel-Serien"
  expect_no_text "@dialog Eingabe/Änderung von Standardtexten"
  expect_no_text "@dialog Eingabe/Änderung von: "
  expect_no_text "@dialog F O R M U L A R"
  [ "$(sha256sum <"$DATA$table")" = "$before" ] || fail "$row: $table changed although the user said no"
done

# After the refusal the entry shows what the policy holds, not the typing that was not stored.
fresh vv.dbf
play <<P
answer No
$(printf '%b' "$POLICIES")
answer OK
focus name2
type Zweig Nord
key Tab
dump
key F10
key F10
answer Yes
P
expect_rc 0
expect_line "name2="
expect_no_text "Zweig Nord"

# "Neu" and "Löschen" are refused each time they are given, and a window opened again tells again:
# nothing the user asks for is dropped without a word.
fresh vv.dbf
before="$(sha256sum <"${DATA}vv.dbf")"
play <<P
answer No
$(printf '%b' "$POLICIES")
answer OK
press Neu
answer OK
press Löschen
answer OK
press Löschen
answer OK
focus name2
type Zweig
key Tab
key F10
$(printf '%b' "$POLICIES")
answer OK
focus name2
type Zweig Nord
key Tab
key F10
key F10
answer Yes
P
expect_rc 0
[ "$(words)" = 5 ] || fail "Neu, Löschen twice and the typing of two openings: $(words) words, not 5"
expect_no_text "Soll der Vers-Eintrag gelöscht werden?"
[ "$(sha256sum <"${DATA}vv.dbf")" = "$before" ] || fail "vv.dbf changed although the user said no"

# "Ja": the table taken as it stands, the typing stored.
taken vv.dbf "$POLICIES" "focus name2\ntype Zweig Nord\nkey Tab"
[ "$(name2)" = "Zweig Nord" ] || fail "after Ja the typing was not stored: $(name2)"

# The invoice refused, the program goes on: another case and its invoice (told again, the typing
# refused there too; its opening says nothing, the cut line is not its own), the end, and the next
# start asks again.
fresh auftr.dbf
before="$(sha256sum <"${DATA}auftr.dbf")"
play <<P
answer No
$(printf '%b' "$INVOICE")
answer OK
answer OK
type 200
key Tab
key F10
$SEARCH 123
press suche Nr.
key Alt+R
answer No
press Rechnung erstellen
answer OK
type 300
key Tab
key F10
dump
key F10
answer Yes
P
expect_rc 0
[ "$(words)" = 3 ] || fail "the invoice of two cases (the cut line 4711's): $(words) words, not 3"
expect_line "auftrnr=   123"
expect_no_text "@box Fehler"
play <<'P'
answer No
P
expect_rc 0
expect_text "@box Tabelle beschädigt | Die Tabelle auftr.dbf ist beschädigt: "
[ "$(sha256sum <"${DATA}auftr.dbf")" = "$before" ] || fail "auftr.dbf changed although the user said no"

# The batch over the damaged lines: the cut line is said at the opening (it may be one of the
# batch's), its typing is refused once, each command that writes the lines (the integration, both
# bookings) each time it is given; nothing is booked, Esc leaves.
fresh auftr.dbf
before="$(sha256sum <"${DATA}auftr.dbf")$(sha256sum <"${DATA}kbbuch.dbf")"
play <<P
answer No
$SEARCH 4711
press suche Nr.
key Alt+R
press Stapel Barvorlagen
answer OK
answer OK
type 300
key Tab
press Aufträge übernehmen
answer OK
press Kasse je Zeile
answer OK
press Kasse Summe
answer OK
answer OK
key Esc
dump
key F10
answer Yes
P
expect_rc 0
[ "$(words)" = 5 ] || fail "the batch's opening, typing and three commands: $(words) words, not 5"
expect_text "Eine unvollständige Zeile kann zu diesem Stapel gehören: Sie fehlt in der Liste und in ihren Summen. -> OK"
expect_no_text "@box Fehler"
expect_no_text "@dialog Stapelverarbeitung"
[ "$(sha256sum <"${DATA}auftr.dbf")$(sha256sum <"${DATA}kbbuch.dbf")" = "$before" ] || fail "the batch wrote although the lines are read-only"

# "Ja": the invoice's typing is stored (the first line's article replaced).
taken auftr.dbf "$INVOICE" "type 200\nkey Tab"
OUT="$(dump auftr)"
expect_no_text "Sarg Eiche"
[ "$(grep -c "Urne Kupfer" <<<"$OUT")" = 2 ] || fail "after Ja the first line is not the typed article"

fresh kbbuch.dbf
play <<P
press Kasse
answer Yes
key Enter
type 06.$MY
key Enter
key Enter
key Enter
key Enter
type Kerzen
key Enter
key Esc
type 7
key Enter
key F10
answer Yes
key F10
P
expect_rc 0
expect_no_text "@box Nur lesen"
expect_in_table kbbuch "Kerzen"
pass
