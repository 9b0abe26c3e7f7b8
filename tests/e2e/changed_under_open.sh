# The case table, its memo file and its number index cut, emptied, grown or replaced by another program while
# the case window holds them, then a search, a move, typing and F10, in local and in network
# operation. The program never ends by it. A changed table or memo file is told once as damage,
# naming the file and the record, and the window goes on read-only: nothing is written into either
# file (byte for byte as the other program left it), and the next start asks about it as usual. An
# index changed so is built anew from its table and the typing is stored.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/damage.bash"
new_installation
names=(Erster Zweiter Dritter Vierter Fuenfter Sechster)
for i in 1 2 3 4 5 6; do
  OUT="$("$SVCLI" eval --home "$INST" "DbAppend()" "FieldPut(FieldPos('auftrnr'), 100$i)" \
    "FieldPut(FieldPos('name'), '${names[$((i - 1))]}')" "FieldPut(FieldPos('notiz'), Replicate('Notiz 100$i ', 60))" \
    "DbCommit()" "DbUnlock()" 2>&1)" || fail "seeding case 100$i"
done
LOCAL="$E2E_TMP/local"
cp -a "$INST" "$LOCAL"
network_operation
NET="$E2E_TMP/net"
cp -a "$INST" "$NET"

# change FILE KIND: what another program does to a file of the data directory.
change() {
  case "$2" in
    cut) truncate -s "$3" "$DATA$1" ;;
    empty) truncate -s 0 "$DATA$1" ;;
    grown) printf 'GARBAGE' >>"$DATA$1" ;;
    replaced) cp -p "$DATA$1" "$DATA$1.neu" && mv "$DATA$1.neu" "$DATA$1" ;;
  esac
}

for op in local net; do
  for row in "best.dbf cut 4096" "best.dbf empty" "best.dbf grown" "best.dbf replaced" "best.dbt cut 1024" \
    "best.dbt empty" "best.dbt grown" "best.dbt replaced" "xauftrnr.ntx cut 1536" "xauftrnr.ntx empty" \
    "xauftrnr.ntx grown"; do
    set -- $row
    file=$1 kind=$2 tag="${op}_${1%%.*}_${1##*.}_$2"
    rm -rf "$INST"
    if [ "$op" = local ]; then cp -a "$LOCAL" "$INST"; else cp -a "$NET" "$INST"; fi
    bg_play A <<P
$SEARCH 1004
press suche Nr.
dump
wait $SIG/$tag
maybe OK Tabelle beschädigt
maybe OK Indexdatei beschädigt
maybe OK Nur lesen
maybe OK Datensatz nicht lesbar
$SEARCH 1005
press suche Nr.
dump
press > vor
dump
focus name
key End
type T
key Tab
key F10
answer Yes
P
    reach A "$tag"
    change "$file" "$kind" "${3:-}"
    left="$(sum "$file")" case="$(sum best.dbf)" notes="$(sum best.dbt)"
    go "$tag"
    bg_end A
    [ -n "${E2E_SHOW:-}" ] && { echo "== $tag"; grep -E "^@box|^@notice" <<<"$OUT"; }
    expect_rc 0
    expect_no_text "@box Fehler"
    if [ "$file" = xauftrnr.ntx ]; then
      expect_text "@box Indexdatei beschädigt | Die Indexdatei xauftrnr.ntx ist beschädigt: "
      expect_text "Sie wird aus der Tabelle best.dbf neu aufgebaut; dabei geht nichts verloren. -> OK"
      expect_in_table best "|SechsterT "
      "$RTCLI" ntx --data "$DATA" --check --table best xauftrnr.ntx >/dev/null || fail "$tag: xauftrnr.ntx left damaged"
      continue
    fi
    expect_text "@box Tabelle beschädigt | Die Tabelle best.dbf ist beschädigt: "
    if [ "$kind" = replaced ]; then
      expect_text "wurde während der Arbeit von einem anderen Programm ersetzt oder gelöscht."
    elif [ "$file" = best.dbf ]; then
      expect_text "sie wurde während der Arbeit von einem anderen Programm"
    else
      expect_text "ihre Memodatei best.dbt wurde während der Arbeit von einem anderen Programm"
    fi
    expect_text "Sie kann bis zum nächsten Start nur gelesen werden; in sie wird nichts geschrieben."
    [ "$(grep -c '^@box Tabelle beschädigt' <<<"$OUT")" = 1 ] || fail "$tag: told more than once"
    if [ "$file" = best.dbf ] && [ "$kind" = cut -o "$kind" = empty ]; then
      # The search that finds the change tells it in one box; the window says the case is not shown.
      expect_line "@notice Auftrag kann nicht angezeigt werden: die Tabelle ist beschädigt."
      [ "$(grep -cE '^@box (Tabelle beschädigt|Datensatz nicht lesbar)' <<<"$OUT")" = 1 ] ||
        fail "$tag: the search that found the change was told in more than one box"
    else
      expect_text "@box Nur lesen | Die Tabelle best.dbf ist beschädigt: "
    fi
    [ "$(sum best.dbf)" = "$case" ] || fail "$tag: best.dbf was written after the change"
    [ "$(sum best.dbt)" = "$notes" ] || fail "$tag: best.dbt was written after the change"
    [ "$(sum "$file")" = "$left" ] || fail "$tag: $file was written after the change"
  done
done

# Typing into the note of a case after its memo file was cut: refused with the read-only word, and
# no note is written over the gap (where the cut notes of other cases would run into it).
for op in local net; do
  rm -rf "$INST"
  if [ "$op" = local ]; then cp -a "$LOCAL" "$INST"; else cp -a "$NET" "$INST"; fi
  bg_play A <<P
$SEARCH 1006
press suche Nr.
wait $SIG/note_$op
maybe OK Tabelle beschädigt
maybe OK Nur lesen
$SEARCH 1005
press suche Nr.
key Alt+N
key Ctrl+End
type  NACHTRAG
key PgDn
key F10
answer Yes
P
  reach A "note_$op"
  change best.dbt cut 1024
  case="$(sum best.dbf)" notes="$(sum best.dbt)"
  go "note_$op"
  bg_end A
  expect_rc 0
  expect_text "@box Tabelle beschädigt | Die Tabelle best.dbf ist beschädigt: ihre Memodatei best.dbt wurde während der Arbeit von einem anderen Programm gekürzt; die Notiz von Datensatz 6 kann nicht gelesen werden."
  expect_text "@box Nur lesen | Die Tabelle best.dbf ist beschädigt: ihre Memodatei best.dbt "
  [ "$(sum best.dbf)" = "$case" ] && [ "$(sum best.dbt)" = "$notes" ] || fail "note_$op: written after the cut"
done

# Typing into a case, then its table or memo file cut from outside, then F10 (or Esc and "Ja"):
# the save is refused in the read-only word, the window stays with the typing, no error dialog,
# nothing written into either file, and the program goes on.
for row in "best.dbf f10" "best.dbf esc" "best.dbt f10" "best.dbt esc"; do
  set -- $row
  file=$1 way=$2 tag="typed_${1##*.}_$2"
  rm -rf "$INST"
  cp -a "$LOCAL" "$INST"
  if [ "$way" = f10 ]; then leave="key F10"; else leave='key Esc'; fi
  bg_play A <<P
$SEARCH 1005
press suche Nr.
focus name
key End
type T
key Tab
wait $SIG/$tag
$leave
maybe OK Tabelle beschädigt
maybe OK Nur lesen
maybe No Programm sofort beenden
dump
key F10
maybe OK Nur lesen
maybe Yes Programm sofort beenden
P
  reach A "$tag"
  change "$file" cut 1024
  case="$(sum best.dbf)" notes="$(sum best.dbt)"
  go "$tag"
  bg_end A
  [ -n "${E2E_SHOW:-}" ] && { echo "== $tag"; grep -E "^@box|^@notice|^ *name" <<<"$OUT"; }
  expect_rc 0
  expect_no_text "@box Fehler"
  expect_no_text "Beenden"
  expect_text "@box Tabelle beschädigt | Die Tabelle best.dbf ist beschädigt: "
  expect_text "@box Nur lesen | Die Tabelle best.dbf ist beschädigt: "
  expect_line "name=FuenfterT"
  [ "$(sum best.dbf)" = "$case" ] && [ "$(sum best.dbt)" = "$notes" ] || fail "$tag: written after the cut"
done

# The search for a case its cut table cannot give says so: the search that finds the change in the
# damage box alone, a later one naming its record in a box of its own; the next start asks about
# the table as about any damaged one.
rm -rf "$INST"
cp -a "$LOCAL" "$INST"
bg_play A <<P
$SEARCH 1004
press suche Nr.
wait $SIG/search
answer OK
$SEARCH 1001
press suche Nr.
dump
answer OK
$SEARCH 1005
press suche Nr.
dump
key F10
answer Yes
P
reach A search
change best.dbf cut 4096
go search
bg_end A
expect_rc 0
expect_text "gekürzt und enthält nur noch 1 der 6 Datensätze; Datensatz 4 kann nicht gelesen werden."
expect_text "Auftrag kann nicht angezeigt werden: die Tabelle ist beschädigt."
expect_text "@box Datensatz nicht lesbar | Der gesuchte Datensatz 5 der Tabelle best.dbf kann nicht angezeigt werden: die Tabelle ist beschädigt. -> OK"
[ "$(grep -cE '^@box (Tabelle beschädigt|Datensatz nicht lesbar)' <<<"$OUT")" = 2 ] || fail "search: not one box per search"
play <<P
answer No
key F10
answer Yes
P
expect_rc 0
expect_text "@box Tabelle beschädigt | Die Tabelle best.dbf ist beschädigt: die Datei enthält nur 2 der 6 Datensätze; der letzte davon ist unvollständig."
pass
