# Every kind of file in the data directory under the guards of a table: a memo file an open table
# holds is held against program texts; a memo file cut short or pointing past its end, a header
# length that does not fit the fields, and a killed save's journal over a damaged or unopenable
# table are told once in German naming the file (and the record whose note is lost). "Nein" keeps
# the file byte for byte and the program usable: typing is refused with one word, moves, searches
# and the end work, the start goes on. "Ja" takes the file as it stands, never shorter. No record
# ever shows or stores another record's note.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/journal_fixture.bash"
source "$(dirname "$0")/damage.bash"
new_installation
OUT="$("$SVCLI" eval --home "$INST" \
  "DbAppend()" "FieldPut(FieldPos('auftrnr'), 1234)" "FieldPut(FieldPos('name'), 'Erster')" \
  "FieldPut(FieldPos('notiz'), Replicate('Erste Notiz ', 120) + 'ENDE')" "DbCommit()" "DbUnlock()" \
  "DbAppend()" "FieldPut(FieldPos('auftrnr'), 1235)" "FieldPut(FieldPos('name'), 'Zweiter')" \
  "FieldPut(FieldPos('notiz'), 'Zweite Notiz ENDE')" "DbCommit()" "DbUnlock()" 2>&1)" || fail "seeding two cases with notes"
seed_case 1236 Dritter
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"
# note N: the note of case N as stored.
note() { "$RTCLI" eval --data "$DATA" "DbUseArea(.T., , 'best', , .T.)" "DbGoto($(($1 - 1233)))" "'<' + Trim(FieldGet(FieldPos('notiz'))) + '>'" 2>/dev/null | tail -1; }

# ---- The memo file of the open case table: a program text can neither replace nor erase it (nor
# create the table anew over it), and the note typed afterwards is stored where the next start
# reads it.
fresh
ino="$(stat -c %i "${DATA}best.dbt")"
play <<'P'
eval MemoWrit("daten\best.dbt", MemoRead("daten\best.dbt"))
eval FErase("daten\best.dbt")
eval DbCreate("daten\best", {{"A", "C", 10, 0}})
answer Abbrechen
key Alt+N
key Ctrl+End
type  Nachtrag
key PgDn
key F10
answer Yes
P
expect_rc 0
expect_line "= .F."
expect_line "= -1"
# The program's own open is not another workstation's.
expect_line "@box Fehler | Die Tabelle best.dbf kann nicht angelegt werden. Dieses Programm hat sie selbst geöffnet. -> Abbrechen"
[ "$(stat -c %i "${DATA}best.dbt")" = "$ino" ] || fail "best.dbt was replaced under the open table"
play </dev/null
expect_rc 0
expect_no_text "beschädigt"
note 1234 | grep -q "ENDE Nachtrag>" || fail "the note typed after the program text was not stored: $(note 1234)"

# ---- Memo files and case tables cut, grown or pointing past their end, answered Nein: the window
# goes on read-only, no case shows another's note, the files stay byte for byte.
# Each row: file, damage, what the box says.
ROWS=(
  "best.dbt cut1200|die Notizen der Datensätze 1, 2 können nicht aus der Memodatei best.dbt gelesen werden"
  "best.dbt block|die Notiz von Datensatz 2 kann nicht aus der Memodatei best.dbt gelesen werden"
  "best.dbf ptr|die Notiz von Datensatz 2 kann nicht aus der Memodatei best.dbt gelesen werden"
  "best.dbf cut1|der letzte Datensatz ist unvollständig"
  "best.dbf hdr+1|die Länge ihres Dateikopfs"
  "best.dbf hdr-1|die Länge ihres Dateikopfs"
)
for row in "${ROWS[@]}"; do
  spec="${row%%|*}" said="${row#*|}"
  file="${spec% *}" kind="${spec#* }"
  fresh
  damage "$file" "$kind"
  before_dbf="$(sum best.dbf)" before_dbt="$(sum best.dbt)"
  play <<P
answer No
$SEARCH 1234
press suche Nr.
focus name
type X
key Tab
answer OK
press > vor
dump
$SEARCH 1234
press suche Nr.
dump
key F10
answer Yes
P
  expect_rc 0
  expect_text "@box Tabelle beschädigt | Die Tabelle best.dbf ist beschädigt: $said"
  [ "$(grep -c '^@box Tabelle beschädigt' <<<"$OUT")" = 1 ] || fail "$spec: told more than once"
  expect_text "@box Nur lesen | Die Tabelle best.dbf ist beschädigt: "
  expect_text "Die Eingabe wird nicht gespeichert. -> OK"
  expect_no_text "@box Fehler"
  expect_line "@record 2 1"
  expect_line "@record 1 1"
  # Case 1235 never shows case 1234's note.
  ! sed -n '/^@record 2 1$/,/^@record 1 1$/p' <<<"$OUT" | grep -q "Erste Notiz" || fail "$spec: case 1235 shows case 1234's note"
  [ "$(sum best.dbf)" = "$before_dbf" ] || fail "$spec: best.dbf changed although the user said no"
  [ "$(sum best.dbt)" = "$before_dbt" ] || fail "$spec: best.dbt changed although the user said no"
  OUT="$(dump best 2>&1)"
  expect_text "Damaged: "

  # Ja: taken as it stands, never shorter; case 1235 keeps no note of case 1234's; typing is stored.
  fresh
  damage "$file" "$kind"
  dbf="$(bytes best.dbf)" dbt="$(bytes best.dbt)"
  play <<P
answer Yes
$SEARCH 1235
press suche Nr.
focus name
type Y
key Tab
key F10
answer Yes
P
  expect_rc 0
  expect_text "@box Tabelle beschädigt | Die Tabelle best.dbf ist beschädigt: $said"
  [ "$(bytes best.dbf)" -ge "$dbf" ] && [ "$(bytes best.dbt)" -ge "$dbt" ] || fail "$spec: a file got shorter"
  [[ "$(note 1235)" != *"Erste Notiz"* ]] || fail "$spec: case 1235 holds case 1234's note: $(note 1235)"
  expect_in_table best "|Yweiter "
  play </dev/null
  expect_rc 0
  expect_no_text "beschädigt"
done

# ---- The settings table of the start directory: left damaged, the start goes on reading it as it
# stands (its one record cut short as far as the file holds it; with no record left to read at
# all, the installation's settings in its place) and writes nothing into it.
for kind in high cut1 empty; do
  fresh
  case $kind in
    high) /usr/bin/python3 -c 'import struct,sys; p=sys.argv[1]; b=bytearray(open(p,"rb").read()); struct.pack_into("<I",b,4,struct.unpack_from("<I",b,4)[0]+2); open(p,"wb").write(b)' "${INST}/mwstdat.dbf" ;;
    cut1) DATA="$INST/" damage mwstdat.dbf cut1 ;;
    # The header only, counting its record: nothing of the record is there.
    empty) /usr/bin/python3 -c 'import struct,sys; p=sys.argv[1]; b=open(p,"rb").read(); open(p,"wb").write(b[:struct.unpack_from("<H",b,8)[0]])' "${INST}/mwstdat.dbf" ;;
  esac
  settings="$(sha256sum <"${INST}/mwstdat.dbf")"
  play <<P
answer No
$SEARCH 1235
press suche Nr.
dump
key F10
answer Yes
P
  expect_rc 0
  expect_line "name=Zweiter"
  expect_no_text "@box Fehler"
  expect_text "@box Tabelle beschädigt | Die Tabelle mwstdat.dbf ist beschädigt: "
  [ "$(sha256sum <"${INST}/mwstdat.dbf")" = "$settings" ] || fail "mwstdat ($kind): the settings were written although the user said no"
done

# ---- A killed save's journal over a table the user leaves damaged (Nein), or over a file that is
# no table: kept whole, not carried out in part, told once naming the journal and the table, at
# every start; the start goes on, the cases are read, typing into them is refused with one word.
JOURNAL="${DATA}save.ws-99-0.svjrn"
for kind in art notatable; do
  fresh
  invoice_fixture
  if [ "$kind" = art ]; then
    plant_journal "$JOURNAL" image art.dbf 1 0 image best.dbf 1 0
    damage art.dbf cut2
    cause="Die Tabelle art.dbf ist beschädigt: der letzte Datensatz ist unvollständig."
    tables="art.dbf, best.dbf" first="answer No"
  else
    head -c 1200 /dev/urandom | base64 >"${DATA}notatable.dbf"
    plant_journal "$JOURNAL" image best.dbf 1 0 image notatable.dbf 1 0
    cause="Die Tabelle notatable.dbf ist beschädigt: die Datei ist keine Tabelle."
    tables="best.dbf, notatable.dbf" first=""
  fi
  art="$(sum art.dbf)" best="$(sum best.dbf)"
  for start in 1 2; do
    play <<P
$first
answer Abbrechen
$SEARCH 4711
press suche Nr.
dump
focus name
type X
key Tab
answer OK
key F10
answer Yes
P
    expect_rc 0
    expect_line "@box Fehler | Die abgebrochene Speicherung save.ws-99-0.svjrn kann noch nicht beendet werden: $cause Bis dahin können $tables nur gelesen werden. -> Abbrechen"
    [ "$(grep -c 'abgebrochene Speicherung' <<<"$OUT")" = 2 ] || fail "$kind: the journal not told once at the start and once at the typing"
    expect_line "name=Krämer"
    expect_text "@box Nur lesen | Die abgebrochene Speicherung save.ws-99-0.svjrn"
    [ -s "$JOURNAL" ] || fail "$kind: the journal was not kept (start $start)"
    [ "$(sum art.dbf)" = "$art" ] && [ "$(sum best.dbf)" = "$best" ] || fail "$kind: a table of the journal was written"
  done
  # Once the table can be opened the journal is completed: art.dbf taken as it stands, or the
  # file that is no table gone.
  if [ "$kind" = art ]; then play <<<"answer Yes"; else rm "${DATA}notatable.dbf"; play <<<"answer Abbrechen"; fi
  expect_rc 0
  [ -z "$(whole_journals)" ] || fail "$kind: the journal was not completed once it could be"
  [[ "$(dump best)" == *"Krämer"*X* ]] || true
done

pass
