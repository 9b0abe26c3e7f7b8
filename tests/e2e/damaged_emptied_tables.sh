# Tables emptied or cut inside their header, and the cash book's texts replaced under the running
# program: never the error dialog and never the program's end. An emptied table (the settings,
# the cash book's texts) is asked about like any damaged one: "Nein" leaves the file byte for byte
# and a program that works, every write into the table refused with a word; "Ja" makes it anew.
# The settings emptied while "Parameter" edits them give the same word in local and network
# operation, and the editor can be left. The standard texts' save never writes over a file another
# program put under the table's name.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/damage.bash"
new_installation
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"
LOCAL="$BASE"

ASKED="Soll die Tabelle leer neu angelegt werden?"
READONLY="Sie kann bis zum nächsten Start nur gelesen werden."

# ---- Emptied or cut at the start of the program or of the cash book.
# Each row: file (start directory's settings or the data directory's texts), damage, the lines
# that reach the table, what "Nein" then tries to write (and its word), what "Ja" then stores.
TEXTS_OPEN="press Kasse
press Standardtexte"
TEXTS_NEW="press Neu
type 20
key Tab
type Kerzen
key Tab"
ROWS=(
  "settings|empty"
  "settings|cut40"
  "kbtext.dbf|empty"
  "kbtext.dbf|cut40"
)
for row in "${ROWS[@]}"; do
  IFS='|' read -r file kind <<<"$row"
  fresh
  if [ "$file" = settings ]; then target="$INST/mwstdat.dbf" name=mwstdat.dbf
  else target="$DATA$file" name=$file
  fi
  case $kind in
    empty) : >"$target" ;;
    cut40) truncate -s 40 "$target" ;;
  esac
  before="$(sha256sum <"$target")"

  # Nein: the program goes on; the table takes no writes.
  if [ "$file" = settings ]; then
    play <<P
answer No
focus cStringN
type 4711
press Neu
focus name
type Mustermann
key F10
answer Yes
P
  else
    play <<P
answer No
$TEXTS_OPEN
answer OK
press Neu
dump
key F10
maybe No speichern
key Esc
key F10
answer Yes
P
  fi
  expect_rc 0
  expect_text "@box Tabelle beschädigt | Die Tabelle $name ist beschädigt: "
  expect_text "$ASKED"
  expect_no_text "@box Fehler"
  expect_no_text "anderen Arbeitsplatz"
  [ "$(sha256sum <"$target")" = "$before" ] || fail "$row: the file changed although the user said no"
  if [ "$file" = settings ]; then
    # The cases are the data directory's: typed and stored as usual.
    expect_in_table best "Mustermann"
  else
    expect_text "@box Nur lesen | Die Tabelle $name ist beschädigt: "
    expect_line "@dialog Eingabe/Änderung von Standardtexten für die Kasse"
  fi

  # Ja: made anew, the program goes on, the next start is silent.
  if [ "$file" = settings ]; then
    play <<P
answer Yes
key F10
answer Yes
P
  else
    play <<P
answer Yes
$TEXTS_OPEN
$TEXTS_NEW
key F10
maybe No speichern
key Esc
key F10
answer Yes
P
  fi
  expect_rc 0
  expect_text "$ASKED"
  expect_no_text "@box Fehler"
  if [ "$file" = settings ]; then
    OUT="$("$RTCLI" eval --data "$INST/" 'DbUseArea(.T., , "mwstdat", , .T.)' 'LastRec()' 'FieldGet(FieldPos("datver"))' 2>&1)"
    expect_line "1"
    expect_text "daten/"
  else
    expect_in_table kbtext "Kerzen"
  fi
  play <<<"${TEXTS_OPEN}
answer No
key Esc
answer No
key Esc
key F10
answer Yes"
  expect_rc 0
  expect_no_text "beschädigt"
done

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

# ---- The texts' table replaced by another program while the standard texts are edited: F10 is
# refused with a word, the typing stays, the other program's file is not written over.
BASE="$LOCAL"
fresh
rm -f "$SIG"/*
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
reach A replaced
# A table of the same layout, with a text of its own.
cp "${DATA}kbtext.dbf" "$E2E_TMP/fremd.dbf"
OUT="$("$RTCLI" eval --data "$E2E_TMP/" 'DbUseArea(.T., , "fremd", , .F.)' \
  'FieldPut(FieldPos("tx"), "Fremdtext")' 'DbCloseArea()' 2>&1)" ||
  fail "another program's table"
mv "${E2E_TMP}/fremd.dbf" "${DATA}kbtext.dbf"
theirs="$(sum kbtext.dbf)"
go replaced
bg_end A
[ "$(sum kbtext.dbf)" = "$theirs" ] || fail "the other program's kbtext.dbf was written over"
expect_rc 0
expect_text "@box Tabelle beschädigt | Die Tabelle kbtext.dbf ist beschädigt: sie wurde während der Arbeit von einem anderen Programm ersetzt"
expect_line "@dialog A C H T U N G !"
expect_text "Die Standardtexte wurden nicht gespeichert"
expect_line "@dialog Eingabe/Änderung von Standardtexten für die Kasse"
expect_line "= Kerzen"
expect_no_text "@box Fehler"
pass
