# The files the program builds its work from rather than the user's records: an index and the
# description tables the windows and sheets are built from. A damaged index is told once at the
# start, naming it, and built anew from its table; a file at its place that is no index is set
# aside byte for byte, never built over, also not by a program text. A damaged description is
# asked about in the box of a damaged table: "Nein" keeps it byte for byte and the window is built
# from what can be read; "Ja" takes it as it stands, never shorter. Either way the search, the
# moves, the typing and the end work, and the next start asks only about what is still damaged.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/damage.bash"
new_installation
seed_case 1234 Erster
seed_case 1235 Zweiter
seed_case 1236 Dritter
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"
# The user's next steps in the case window: a search by number, a move, a name typed and saved.
STEPS="$SEARCH 1235
press suche Nr.
dump
press > vor
dump
focus name
key End
type T
key Tab
key F10
answer Yes"
# quiet_start: the next start says nothing of damage and the search finds the third case.
quiet_start() {
  play <<P
$SEARCH 1236
press suche Nr.
dump
key F10
answer Yes
P
  expect_rc 0
  expect_no_text "beschädigt"
  expect_line "@record 3 1"
}

# ---- The case number index: cut, grown, emptied or replaced by another program's text. The start
# says so once, naming the file and its table; the search finds by the index built anew, and the
# next start says nothing.
for kind in cut1 cut2 block grown empty text; do
  fresh
  damage xauftrnr.ntx "$kind"
  said="ihre Länge von $(bytes xauftrnr.ntx) Bytes ist kein Vielfaches der Seitengröße von 1024 Bytes (sie wurde gekürzt oder verlängert)."
  [ "$kind" = empty ] && said="die Datei ist leer."
  before="$(sum xauftrnr.ntx)"
  play <<P
answer OK
$STEPS
P
  expect_rc 0
  if [ "$kind" = text ]; then
    expect_text "@box Indexdatei beschädigt | Die Datei xauftrnr.ntx ist keine Indexdatei. Sie wurde als xauftrnr.ntx.unbrauchbar beiseitegelegt, und die Indexdatei xauftrnr.ntx wird aus der Tabelle best.dbf neu aufgebaut; dabei geht nichts verloren. -> OK"
    [ "$(sha256sum <"${DATA}xauftrnr.ntx.unbrauchbar")" = "$before" ] || fail "$kind: the file set aside is not the one found"
  else
    expect_text "@box Indexdatei beschädigt | Die Indexdatei xauftrnr.ntx ist beschädigt: $said"
    expect_text "Sie wird aus der Tabelle best.dbf neu aufgebaut; dabei geht nichts verloren. -> OK"
  fi
  [ "$(grep -c '^@box' <<<"$OUT")" = 2 ] || fail "$kind: another box than the notice and the exit question"
  expect_line "@record 2 1"
  expect_line "@record 3 1"
  expect_in_table best "|DritterT "
  "$RTCLI" ntx --data "$DATA" --check --table best xauftrnr.ntx >/dev/null || fail "xauftrnr.ntx ($kind) left damaged"
  quiet_start
done

# ---- In network operation, while the program holds the case table: the case number index replaced
# or emptied by another program is met by the next search, told once naming it, built anew (what
# was no index set aside byte for byte) and searched; the program never ends by it.
fresh
network_operation
NET="$E2E_TMP/net"
rm -rf "$NET"
cp -a "$INST" "$NET"
for kind in text empty; do
  rm -rf "$INST"
  cp -a "$NET" "$INST"
  bg_play A <<P
wait $SIG/in_use_$kind
answer OK
$STEPS
P
  reach A "in_use_$kind"
  damage xauftrnr.ntx "$kind"
  before="$(sum xauftrnr.ntx)"
  go "in_use_$kind"
  bg_end A
  expect_rc 0
  expect_text "@box Indexdatei beschädigt | "
  expect_text "aus der Tabelle best.dbf neu aufgebaut; dabei geht nichts verloren. -> OK"
  [ "$(grep -c '^@box' <<<"$OUT")" = 2 ] || fail "$kind in use: another box than the notice and the exit question"
  expect_line "@record 2 1"
  expect_line "@record 3 1"
  expect_in_table best "|DritterT "
  "$RTCLI" ntx --data "$DATA" --check --table best xauftrnr.ntx >/dev/null || fail "xauftrnr.ntx ($kind in use) left damaged"
  if [ "$kind" = text ]; then
    [ "$(sha256sum <"${DATA}xauftrnr.ntx.unbrauchbar")" = "$before" ] || fail "the file set aside is not the one found"
  fi
done

# ---- The same index damaged while another workstation holds the case table: the start, which leaves
# that table to it, and this program cannot build the index anew. Told once naming the index and
# why; the search and the moves go by the table, typing is refused with one word, and the index and
# the table stay byte for byte. The next start alone builds it anew and stores the typing.
for kind in cut2 block grown text empty; do
  rm -rf "$INST"
  cp -a "$NET" "$INST"
  bg_play A <<P
wait $SIG/held_$kind
key F10
answer Yes
P
  reach A "held_$kind"
  damage xauftrnr.ntx "$kind"
  ntx="$(sum xauftrnr.ntx)" best="$(sum best.dbf)"
  play <<P
answer OK
$SEARCH 1235
press suche Nr.
dump
press > vor
dump
focus name
key End
type T
key Tab
answer OK
press < zurück
dump
key F10
answer Yes
P
  expect_rc 0
  expect_text "@box Indexdatei beschädigt | Die Indexdatei xauftrnr.ntx ist beschädigt: "
  expect_text "Sie kann nicht neu aufgebaut werden, solange ein anderer Arbeitsplatz die Tabelle best.dbf geöffnet hat. Bis dahin sucht dieses Programm ohne sie"
  [ "$(grep -c '^@box Indexdatei' <<<"$OUT")" = 1 ] || fail "$kind held: told more than once"
  expect_text "@box Nur lesen | Die Indexdatei xauftrnr.ntx ist beschädigt und kann nicht neu aufgebaut werden, solange ein anderer Arbeitsplatz die Tabelle best.dbf geöffnet hat; bis dahin kann die Tabelle best.dbf hier nur gelesen werden. Die Eingabe wird nicht gespeichert. -> OK"
  expect_no_text "@box Fehler"
  expect_line "@record 2 1"
  expect_line "@record 3 1"
  expect_line "name=Zweiter"
  [ "$(sum xauftrnr.ntx)" = "$ntx" ] || fail "$kind held: the index was changed under the other workstation"
  [ "$(sum best.dbf)" = "$best" ] || fail "$kind held: the case table was written"
  go "held_$kind"
  bg_end A
  expect_rc 0
  play <<P
answer OK
$SEARCH 1236
press suche Nr.
dump
focus name
key End
type T
key Tab
key F10
answer Yes
P
  expect_rc 0
  expect_text "@box Indexdatei beschädigt | "
  expect_line "@record 3 1"
  expect_in_table best "|DritterT "
  "$RTCLI" ntx --data "$DATA" --check --table best xauftrnr.ntx >/dev/null || fail "xauftrnr.ntx ($kind held) left damaged"
done

# ---- Program texts over the files of the open case window: its index is held (neither replaced nor
# erased); its description, read only while the window is built, is written over. The next start
# names it and offers to make it anew from the text sources: Nein keeps it byte for byte and the
# program ends in order, Ja keeps it as s_best.bup and the window is whole again.
fresh
play <<P
eval MemoWrit("daten\xauftrnr.ntx", "kaputt")
eval FErase("daten\xauftrnr.ntx")
eval MemoWrit("daten\s_best.dbf", "kaputt")
$SEARCH 1235
press suche Nr.
dump
key F10
answer Yes
P
expect_rc 0
expect_line "= .F."
expect_line "= -1"
expect_line "@record 2 1"
"$RTCLI" ntx --data "$DATA" --check --table best xauftrnr.ntx >/dev/null || fail "a program text changed the open index"
written="$(sum s_best.dbf)"
for answer in No Yes; do
  play <<P
answer $answer
maybe OK Bildschirmbeschreibung
key F10
answer Yes
P
  expect_rc 0
  expect_text "@box Screen/Blatt-Dateien erzeugen? | Die Tabelle s_best.dbf ist beschädigt."
  expect_text "Die Datei bleibt als s_best.bup erhalten. Abbrechen mit <NEIN> -> $answer"
  expect_no_text "@box Fehler"
  [ "$answer" = Yes ] || [ "$(sum s_best.dbf)" = "$written" ] || fail "the description changed although the user said no"
done
[ "$(sha256sum <"${DATA}s_best.bup")" = "$written" ] || fail "the description written over was not kept as s_best.bup"
quiet_start

# ---- A program text builds no index over a file that is no index (the cash book's texts, closed).
fresh
kb="$(sum kbtext.dbf)"
play <<'P'
eval DbCreateIndex("daten\kbtext.dbf", "name")
answer Abbrechen
key F10
answer Yes
P
expect_rc 0
expect_line "@box Fehler | Die Datei kbtext.dbf ist keine Indexdatei und wird nicht durch einen Index ersetzt. -> Abbrechen"
[ "$(sum kbtext.dbf)" = "$kb" ] || fail "kbtext.dbf was replaced by an index"

# ---- The text sources the descriptions are made from, cut off inside their last line (bl_grp's
# name cut to bl_gr, another sheet's): the rebuild the user starts in the case window is refused
# naming the line, no description changes, and the window goes on.
fresh
damage bl_.toz cut5
gr="$(sum bl_gr.dbf)" grp="$(sum bl_grp.dbf)" sbest="$(sum s_best.dbf)"
play <<P
key Alt+F11
answer Yes
dump
key Enter
$SEARCH 1235
press suche Nr.
dump
key F10
answer Yes
P
expect_rc 0
expect_line "@dialog A C H T U N G !"
expect_text "bl_.toz, Zeile "
expect_text "unvollständig: die Datei endet nach "
expect_line "@record 2 1"
[ "$(sum bl_gr.dbf)" = "$gr" ] && [ "$(sum bl_grp.dbf)" = "$grp" ] && [ "$(sum s_best.dbf)" = "$sbest" ] ||
  fail "a description changed by a rebuild from a source cut off"

# ---- The description tables: the case window's (read only while the window is built) and the
# case sheet's (printed to a file) cut, cut by a block, grown, with a header length off by one or a
# count past the end, answered Nein and Ja.
for desc in s_best.dbf bl_b.dbf; do
  for kind in cut1 cut2 block grown hdr+1 hdr-1 high; do
    [ "$desc" = bl_b.dbf ] && [ "$kind" != cut2 ] && continue
    for answer in No Yes; do
      fresh
      damage "$desc" "$kind"
      before="$(sum "$desc")" size="$(bytes "$desc")"
      if [ "$desc" = s_best.dbf ]; then
        steps="$STEPS"
      else
        export SORVANTA_PDF_DIR="$E2E_TMP/pdf"
        rm -rf "$SORVANTA_PDF_DIR"
        mkdir -p "$SORVANTA_PDF_DIR"
        steps="$SEARCH 1235
press suche Nr.
dump
choose PDF
key Alt+D
answer $answer
key F10
answer OK
key F10
answer Yes"
      fi
      first=""
      [ "$desc" = s_best.dbf ] && first="answer $answer"
      play <<P
$first
$steps
P
      expect_rc 0
      expect_text "@box Tabelle beschädigt | Die Tabelle $desc ist beschädigt: "
      expect_text " -> $answer"
      [ "$(grep -c '^@box Tabelle beschädigt' <<<"$OUT")" = 1 ] || fail "$desc $kind: told more than once"
      expect_no_text "@box Fehler"
      expect_line "@record 2 1"
      if [ "$desc" = s_best.dbf ]; then
        expect_line "@record 3 1"
        expect_in_table best "|DritterT "
      else
        ls "$SORVANTA_PDF_DIR"/*.pdf >/dev/null 2>&1 || fail "$desc $kind: the sheet was not printed"
      fi
      if [ "$answer" = No ]; then
        [ "$(sum "$desc")" = "$before" ] || fail "$desc $kind: changed although the user said no"
      else
        # Only the bytes past the end mark go, which the box named; no record is cut.
        if [ "$kind" = grown ]; then [ "$(bytes "$desc")" = $((size - 7)) ] || fail "$desc grown: more cut than the junk"
        else [ "$(bytes "$desc")" -ge "$size" ] || fail "$desc $kind: made shorter"; fi
        OUT="$(dump "${desc%.dbf}" 2>&1)"
        expect_no_text "Damaged"
      fi
      # The next start asks again only about what is still damaged; the window is built.
      if [ "$desc" = s_best.dbf ]; then
        play <<P
$( [ "$answer" = No ] && echo "answer No" )
$SEARCH 1234
press suche Nr.
dump
key F10
answer Yes
P
        expect_rc 0
        expect_line "@record 1 1"
        if [ "$answer" = No ]; then expect_text "@box Tabelle beschädigt | Die Tabelle $desc"; else expect_no_text "beschädigt"; fi
      fi
    done
  done
done

pass
