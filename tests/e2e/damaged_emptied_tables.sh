# Tables emptied, cut inside their header or replaced by a text, and the cash book's texts replaced
# under the running program: never the error dialog and never the program's end. Such a table (the
# settings, the cases, the cash book and its texts) is asked about like any damaged one: "Nein" leaves
# the file byte for byte and a program that works, every write into the table refused with a word;
# "Ja" makes it anew, and keeps a replaced file as <table>.bup.
# The settings emptied while "Parameter" edits them give the same word in local and network
# operation, and the editor can be left. The standard texts' save never writes over a file another
# program put under the table's name.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/damage.bash"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
# Every table a new installation ships opens without a question (f1*.dbf are help texts, no tables).
opens=()
for f in "$DATA"*.dbf "$INST"/*.dbf; do
  n="${f#"$INST"/}"
  case "$n" in daten/f1*) continue ;; esac
  n="${n%.dbf}"
  opens+=("DbUseArea(.T., , '${n//\//\\}', 'SHIPPED', .T.)" "DbCloseArea()")
done
OUT="$("$SVCLI" eval --home "$INST" "${opens[@]}" 2>&1)" || fail "a shipped table does not open: $OUT"
expect_no_text "beschädigt"
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"
LOCAL="$BASE"
# The same installation in network operation (shared opens): where a text is written over a table.
network_operation
NETBASE="$E2E_TMP/netbase"
cp -a "$INST" "$NETBASE"

ASKED="Soll die Tabelle leer neu angelegt werden?"
# The settings name what Ja writes into them: their one record.
ASKED_SETTINGS="Soll die Tabelle mit den Einstellungen einer neuen Installation als ihrem einzigen Datensatz neu angelegt werden?"

# ---- Emptied or cut inside the header before the program or the cash book opens them.
# Per table: where it lives, what "Nein" then tries to write (refused with the read-only word where
# it goes into the table), what "Ja" then stores, and where that is found.
M=$(date +%m.%Y)
TEXTS_OPEN="press Kasse
press Standardtexte"
TEXTS_NEW="press Neu
type 20
key Tab
type Kerzen
key Tab"
BOOKING="press Kasse
key Enter
type 05.$M
key Enter
key Enter
key Enter
type 10
key Enter"
LEAVE_BOOK="key F10
maybe No speichern
key F10
answer Yes"
declare -A WHERE=([mwstdat]="$INST/" [kbtext]="$DATA" [kbbuch]="$DATA" [best]="$DATA")
CASE_NEW="focus cStringN
type 4711
press Neu
focus name
type Mustermann
key F10
answer Yes"
# The cases are the data directory's: typed and stored as usual over the start's settings.
declare -A NEIN=(
  [mwstdat]="focus cStringN
type 4711
press Neu
focus name
type Mustermann
key F10
answer Yes"
  [kbtext]="$TEXTS_OPEN
answer OK
press Neu
dump
key F10
maybe No speichern
key Esc
key F10
answer Yes"
  [kbbuch]="answer OK
$BOOKING
dump
$LEAVE_BOOK"
  [best]="focus cStringN
type 4711
press Neu
answer OK
dump
key F10
answer Yes")
declare -A JA=(
  [mwstdat]="key F10
answer Yes"
  [kbtext]="$TEXTS_OPEN
$TEXTS_NEW
key F10
maybe No speichern
key Esc
key F10
answer Yes"
  [kbbuch]="$BOOKING
$LEAVE_BOOK"
  [best]="$CASE_NEW")
declare -A AFTER_NEIN=([mwstdat]="best|Mustermann" [kbtext]="@dialog Eingabe/Änderung von Standardtexten für die Kasse"
  [kbbuch]="@dialog K a s s e n b u c h" [best]="@dialog Sorvanta  -  Bestattungen Ombra  -  Velmingen")
declare -A STORED=([mwstdat]="daten/" [kbtext]="Kerzen" [kbbuch]="Barvorlage" [best]="Mustermann")
# Or a text another program wrote over the table (the cases only so: the start); a text also in
# network operation.
declare -A KINDS=([mwstdat]="empty cut40 text" [kbtext]="empty cut40 text" [kbbuch]="empty cut40 text" [best]="text")
for row in $(for t in mwstdat kbtext kbbuch best; do for k in ${KINDS[$t]}; do echo "$t:$k:local"; done; echo "$t:text:network"; done); do
  IFS=: read -r table kind mode <<<"$row"
  if [ "$mode" = local ]; then BASE="$LOCAL"; else BASE="$NETBASE"; fi
  fresh
  target="${WHERE[$table]}$table.dbf"
  case $kind in
    empty) : >"$target" ;;
    cut40) truncate -s 40 "$target" ;;
    text) for i in $(seq 40); do echo "Hallo, dies ist ein Brief und keine Tabelle ($i)."; done >"$target" ;;
  esac
  bup="${WHERE[$table]}$table.bup"
  cp "$target" "$E2E_TMP/replaced"
  before="$(sha256sum <"$target")"
  asked="$ASKED"
  [ "$table" != mwstdat ] || asked="$ASKED_SETTINGS"

  # Nein: the program goes on; the table takes no writes.
  play <<P
answer No
${NEIN[$table]}
P
  expect_rc 0
  expect_text "@box Tabelle beschädigt | Die Tabelle $table.dbf ist beschädigt: "
  expect_text "$asked"
  expect_no_text "@box Fehler"
  expect_no_text "anderen Arbeitsplatz"
  [ "$(sha256sum <"$target")" = "$before" ] || fail "$table ($kind, $mode): the file changed although the user said no"
  [ ! -e "$bup" ] || fail "$table ($kind, $mode): $table.bup written although the user said no"
  [ "$kind" != text ] || expect_text "ie Datei bleibt als $table.bup erhalten."
  if [ "$table" = mwstdat ]; then
    expect_in_table best "Mustermann"
  else
    expect_text "@box Nur lesen | Die Tabelle $table.dbf ist beschädigt: "
    expect_line "${AFTER_NEIN[$table]}"
  fi

  # Ja: made anew, what is typed is stored, the next start is silent.
  play <<P
answer Yes
${JA[$table]}
P
  expect_rc 0
  expect_text "$asked"
  expect_no_text "@box Fehler"
  OUT="$("$RTCLI" dump --data "${WHERE[$table]}" "$table" 2>&1)"
  expect_text "${STORED[$table]}"
  expect_no_text "Damaged"
  [ "$kind" != text ] || cmp -s "$bup" "$E2E_TMP/replaced" || fail "$table ($kind, $mode): $table.bup does not hold the replaced file"
  play <<P
$TEXTS_OPEN
answer No
key Esc
answer No
key Esc
key F10
answer Yes
P
  expect_rc 0
  expect_no_text "beschädigt"
done
BASE="$LOCAL"

# ---- The settings emptied from outside while "Parameter" edits them, in local and network
# operation: the damage is told, the close says the typing is not stored and asks whether to close
# without it; No keeps the editor with the typing, Yes goes on. The program goes on (the cash
# book opens) and ends in order.
network_operation
NETWORK="$E2E_TMP/network"
cp -a "$INST" "$NETWORK"
for mode in local network; do
  if [ "$mode" = local ]; then BASE="$LOCAL"; else BASE="$NETWORK"; fi
  fresh
  rm -f "$SIG"/*
  bg_play A <<P
press Formulare
press Parameter
wait $SIG/emptied
focus STADT
type X
answer OK
answer No
close
dump
answer Yes
close
key Esc
press Kasse
dump
key Esc
maybe No speichern
key F10
answer Yes
P
  reach A emptied
  : >"${DATA}mwstdat.dbf"
  go emptied
  bg_end A
  expect_rc 0
  expect_text "@box Tabelle beschädigt | Die Tabelle mwstdat.dbf ist beschädigt: sie wurde während der Arbeit von einem anderen Programm geleert"
  expect_text "@box A C H T U N G ! | Die Eingaben sind nicht gespeichert: Die Tabelle mwstdat.dbf ist beschädigt: "
  expect_text "Das Fenster ohne Speichern schließen? -> No"
  expect_line "STADT=XVelmingen"
  expect_line "@dialog K a s s e n b u c h"
  expect_no_text "@box Fehler"
  [ ! -s "${DATA}mwstdat.dbf" ] || fail "$mode: the emptied settings were written"
done

# ---- The table an editor will replace at its save, replaced by another program (a table of the
# same layout with a text of its own) while the editor is open: the save is refused with a word,
# the typing stays, the other program's file is not written over. The cash book's standard texts
# and the series.
# replace_under TABLE: another program's copy of TABLE with its first record's text changed, put
# in place under the name.
replace_under() {
  cp "$DATA$1.dbf" "$E2E_TMP/fremd.dbf"
  OUT="$("$RTCLI" eval --data "$E2E_TMP/" 'DbUseArea(.T., , "fremd", , .F.)' \
    "FieldPut(FieldPos('$2'), 'Fremdtext')" 'DbCloseArea()' 2>&1)" || fail "another program's $1"
  mv "$E2E_TMP/fremd.dbf" "$DATA$1.dbf"
}
BASE="$LOCAL"
for table in kbtext serie; do
  fresh
  rm -f "$SIG"/*
  if [ "$table" = kbtext ]; then
    bg_play A <<P
$TEXTS_OPEN
$TEXTS_NEW
wait $SIG/replaced
answer OK
key F10
dump
key Enter
dump
eval Iif(DbSeek("20"), AllTrim(tx), "fehlt")
answer No
key Esc
maybe No speichern
key Esc
key F10
answer Yes
P
  else
    series_fixture
    bg_play A <<P
$SERIES_CHANGE
wait $SIG/replaced
answer OK
key F10
dump
answer No
key Esc
key F10
answer Yes
P
  fi
  reach A replaced
  if [ "$table" = kbtext ]; then replace_under kbtext tx; else replace_under serie b1; fi
  theirs="$(sum "$table.dbf")"
  go replaced
  bg_end A
  [ "$(sum "$table.dbf")" = "$theirs" ] || fail "$table: the other program's $table.dbf was written over"
  expect_rc 0
  expect_no_text "@box Fehler"
  if [ "$table" = kbtext ]; then
    expect_text "@box Tabelle beschädigt | Die Tabelle kbtext.dbf ist beschädigt: sie wurde während der Arbeit von einem anderen Programm ersetzt"
    expect_line "@dialog A C H T U N G !"
    expect_text "Die Standardtexte wurden nicht gespeichert"
    expect_line "@dialog Eingabe/Änderung von Standardtexten für die Kasse"
    expect_line "= Kerzen"
  else
    expect_line "@box A C H T U N G ! | Die Serie wurde nicht gespeichert: Die Tabelle serie.dbf ist beschädigt: sie wurde während der Arbeit von einem anderen Programm ersetzt oder gelöscht. Das Eingegebene bleibt im Fenster. -> OK"
    expect_line "@dialog Eingabe/Änderung von Artikel-Serien"
    expect_line "zeile= 4"
    expect_line "&bZ1=Blumen"
  fi
done
pass
