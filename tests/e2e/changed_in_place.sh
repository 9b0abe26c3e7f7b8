# A table or its memo file written over in place by another program while a window holds it, its
# length kept or not: a text of the file's own length, a longer text, a table's header's length
# bytes changed. The next
# write (F10 in the cash book with a booking deleted, typing in the case window) is refused with the
# table's own word, naming what happened; nothing is written into the file (byte for byte as the
# other program left it), and the program ends in order. Before, a text of the same length took the
# cash book's records, or a case's note, written into it without a word, and a longer one was told
# as a table "verlängert um ... Bytes". An index held alone and written over the same way is set
# aside whole and built anew, the typing stored; before, the window's index pages went into it.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/damage.bash"
new_installation
cashbook_fixture
OUT="$("$SVCLI" eval --home "$INST" "DbAppend()" "FieldPut(FieldPos('auftrnr'), 4711)" "FieldPut(FieldPos('name'), 'Krämer')" \
  "FieldPut(FieldPos('notiz'), Replicate('Notiz zum Fall ', 40))" "DbCommit()" "DbUnlock()" 2>&1)" || fail "seeding case 4711"
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"

# over FILE KIND: another program's bytes written over the file in place (its inode kept).
over() {
  case "$2" in
    same) /usr/bin/python3 -c 'import os,sys; p=sys.argv[1]; n=os.path.getsize(p)
open(p, "r+b").write((b"Notizen zum Fall 4711, keine Tabelle\r\n" * 999)[:n])' "$DATA$1" ;;
    longer) damage "$1" text ;;
    header) damage "$1" hdr+1 ;;
  esac
}
declare -A CLAUSE=([same]="die Datei ist keine Tabelle mehr" [longer]="die Datei ist keine Tabelle mehr"
  [header]="ihr Dateikopf wurde während der Arbeit von einem anderen Programm verändert"
  [memo]="ihre Memodatei best.dbt wurde während der Arbeit von einem anderen Programm überschrieben")
declare -A STEP=([kbbuch.dbf]=$'press Kasse\nkey Ctrl+Del' [best.dbf]=$'focus cStringS\ntype 4711\npress suche Nr.')
# In the case window: a name and a note typed, then F10.
declare -A WRITE=([kbbuch.dbf]="key F10" [best.dbf]=$'focus name\nkey End\ntype T\nkey Tab\nkey Alt+N\ntype Nachtrag\nkey PgDn\nmaybe No Programm sofort beenden\nkey F10')

# Rows: the table (its window), the file written over, how.
for row in "kbbuch.dbf kbbuch.dbf same" "kbbuch.dbf kbbuch.dbf longer" "kbbuch.dbf kbbuch.dbf header" \
  "best.dbf best.dbf same" "best.dbf best.dbf header" "best.dbf best.dbt same"; do
  set -- $row
  table=$1 clause="${CLAUSE[$3]}"
  [ "$2" = best.dbt ] && clause="${CLAUSE[memo]}"
  shift
  fresh
  rm -f "$SIG"/*
  bg_play A <<P
${STEP[$table]}
wait $SIG/over
maybe OK Tabelle beschädigt
maybe OK Nur lesen
maybe No speichern
${WRITE[$table]}
maybe OK Tabelle beschädigt
maybe OK Nur lesen
maybe No speichern
key Esc
maybe No speichern
maybe Yes beenden
key F10
maybe Yes beenden
P
  reach A over
  over "$1" "$2"
  left="$(sum "$1")$(sum "$table")"
  go over
  bg_end A
  [ -n "${E2E_SHOW:-}" ] && { echo "== $row"; grep -E "^@box" <<<"$OUT"; }
  expect_no_text "@box Fehler"
  expect_text "@box Tabelle beschädigt | Die Tabelle $table ist beschädigt: $clause"
  expect_text "@box Nur lesen | Die Tabelle $table ist beschädigt: $clause"
  expect_no_text "verlängert"
  [ "$(sum "$1")$(sum "$table")" = "$left" ] || fail "$row: $1 or $table was written after the other program"
done

# An index written over the same way while the case window holds it alone: found before the
# window's write goes into it; the other program's bytes set aside whole, the index built anew
# from the table, and the typing stored.
fresh
rm -f "$SIG"/*
bg_play A <<P
${STEP[best.dbf]}
focus name
key End
type S
key PgUp
maybe No Programm sofort beenden
key PgDn
maybe No Programm sofort beenden
wait $SIG/over
focus name
key End
type T
key Tab
maybe OK Indexdatei beschädigt
key PgUp
maybe No Programm sofort beenden
key F10
maybe Yes beenden
P
reach A over
over xname.ntx same
before="$(sum xname.ntx)"
go over
bg_end A
expect_no_text "@box Fehler"
expect_text "@box Indexdatei beschädigt | Die Datei xname.ntx ist keine Indexdatei. Sie wurde als xname.ntx.unbrauchbar beiseitegelegt"
[ "$(sha256sum <"${DATA}xname.ntx.unbrauchbar")" = "$before" ] || fail "the index written over was written into after the other program"
"$RTCLI" ntx --data "$DATA" --check --table best xname.ntx >/dev/null || fail "xname.ntx left damaged"
OUT="$("$SVCLI" eval --home "$INST" "DbGoto(LastRec())" "Str(FIELD->auftrnr) + Trim(FIELD->name)" 2>&1)"
expect_text "4711KrämerST"
pass
