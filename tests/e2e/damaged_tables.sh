# Tables whose file does not hold the records its header counts (cut short by a broken copy or a
# crash, or with records past the count): the program says so naming the table when it opens it,
# and asks. "Nein" leaves the file as it is, byte for byte, through the start's maintenance and a
# save that would write the table (refused with the same words); "Ja" takes the table as it
# stands: nothing cut off, the cut record filled up, and later starts pack it as any other. A whole
# table, with or without the end mark after its last record, opens without a word and packs.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/invoice.lib"
new_installation
invoice_fixture
seed_case 4712 Zweiter
seed_case 4713 Dritter
cashbook_fixture
policies_fixture
WHOLE="$E2E_TMP/whole"
cp -a "$INST" "$WHOLE"

# damage TABLE KIND: cut1/cut2 (the end mark and 1 or 2 bytes of the last record gone), record
# (the last record gone), high (the header counts 2 more), low (2 fewer), nomark (the end mark gone),
# junk (7 bytes of junk after the end mark), block (512 bytes off the end), hdr+1/hdr-1 (the header
# length one more or less than its fields), deleted (one more record, marked deleted: the start's
# pack removes it).
damage() {
  if [ "$2" = deleted ]; then
    OUT="$("$RTCLI" eval --data "$DATA" "DbUseArea(.T.,,'$1',,.F.)" 'DbAppend()' 'DbDelete()' 'DbCloseArea()' 2>&1)" ||
      fail "a deleted record in $1"
    return
  fi
  /usr/bin/python3 - "$DATA$1.dbf" "$2" <<'PY'
import struct, sys
path, kind = sys.argv[1], sys.argv[2]
b = bytearray(open(path, "rb").read())
n, = struct.unpack_from("<I", b, 4)
h, l = struct.unpack_from("<HH", b, 8)
end = h + n * l
assert b[end:] == b"\x1a", "not a whole table with its end mark"
if kind == "cut1": b = b[:end - 1]
elif kind == "cut2": b = b[:end - 2]
elif kind == "record": b = b[:end - l]
elif kind == "high": struct.pack_into("<I", b, 4, n + 2)
elif kind == "low": struct.pack_into("<I", b, 4, n - 2)
elif kind == "nomark": b = b[:end]
elif kind == "junk": b += b"GARBAGE"
elif kind == "block": b = b[:end - 512]
elif kind in ("hdr+1", "hdr-1"): struct.pack_into("<H", b, 8, h + (1 if kind == "hdr+1" else -1))
open(path, "wb").write(b)
PY
}

# The header's count and the file's size.
header_count() { /usr/bin/python3 -c 'import struct,sys; print(struct.unpack_from("<I", open(sys.argv[1],"rb").read(8), 4)[0])' "$DATA$1.dbf"; }
size() { stat -c %s "$DATA$1.dbf"; }
records() { dump "$1" 2>/dev/null | sed -n 's/^Records: //p'; }
# The records the file holds, a cut last one counted.
held_records() { /usr/bin/python3 -c 'import struct,sys; b=open(sys.argv[1],"rb").read(); h,l=struct.unpack_from("<HH",b,8); print(-(-(len(b)-h)//l))' "$DATA$1.dbf"; }

# Where each table is opened (the start opens the case and policy tables itself), a save that
# writes into it, and the text of its last record.
declare -A OPEN=([best]="" [auftr]="" [kbbuch]="press Kasse" [vv]="")
# The policies of case 123 opened from the case window.
POLICIES="focus cStringS
key Home
key Shift+End
type 123
press suche Nr.
key Alt+G
press Policen"
declare -A SAVE=(
  [best]="focus name
type Neuer Name
key F10"
  [auftr]="key Alt+R
press Rechnung erstellen
key Ctrl+Del
key F10"
  [kbbuch]="key Ctrl+Del
key F10"
  [vv]="$POLICIES
answer OK
focus name2
type Zweig Nord
key Tab
dump
key F10
key F10
answer Yes")
# What the user then types where "Ja" took the table, and finds stored.
declare -A TAKEN=([vv]="$POLICIES
focus name2
type Zweig Nord
key Tab
key F10
key F10
answer Yes")
declare -A LAST=([best]=Dritter [auftr]=Kerze [kbbuch]=Miete [vv]=Allianz)
# The damage each table is played with: the policies' table with the shapes of a broken copy that
# the others meet as a cut or a count.
declare -A KINDS=([best]="cut1 cut2 record high low junk" [auftr]="cut1 cut2 record high low junk"
  [kbbuch]="cut1 cut2 record high low junk" [vv]="cut2 block junk hdr+1 hdr-1")
# How the refused write is told: the case window's save, a line key in the invoice, typing in the
# cash book and the policies, each refused at once with the read-only word.
declare -A REFUSED=([best]="Nur lesen" [auftr]="Nur lesen" [kbbuch]="Nur lesen" [vv]="Nur lesen")
# The answers to it: before the save where the typing is refused, after it where the save is (the
# case window's F10: the word, then the exit question). The invoice says besides, when it opens,
# whether the cut record is a line of its order.
declare -A BEFORE=([auftr]="maybe OK gehört zu diesem Auftrag
maybe OK Die Eingabe wird nicht gespeichert" [kbbuch]="answer OK") AFTER=([best]="answer OK
answer Yes")

declare -A WANT=()
for t in best auftr kbbuch vv; do WANT[$t]="$(records "$t")"; done

for t in best auftr kbbuch vv; do
  for kind in ${KINDS[$t]}; do
    rm -rf "$INST"; cp -a "$WHOLE" "$INST"
    damage "$t" "$kind"
    before="$(sha256sum <"$DATA$t.dbf")" bytes="$(size "$t")" holds="$(held_records "$t")"
    # "Nein": the table stays as it is through the start and the save, which is refused.
    play <<P
${OPEN[$t]}
answer No
${BEFORE[$t]:-}
${SAVE[$t]}
${AFTER[$t]:-}
P
    [ "$RC" -le 1 ] || fail "$t ($kind): the program did not end in order"
    expect_text "@box Tabelle beschädigt | Die Tabelle $t.dbf ist beschädigt: "
    expect_text "@box ${REFUSED[$t]} | Die Tabelle $t.dbf ist beschädigt: "
    [ "$t" != auftr ] || expect_text "Die Eingabe wird nicht gespeichert. -> OK"
    [ "$(sha256sum <"$DATA$t.dbf")" = "$before" ] || fail "$t ($kind): the file changed although the user said no"
    if [ "$t" = vv ]; then
      # The case's first policy shown as stored, not shifted; the typing not kept.
      expect_line "name1=AOK Krankenkasse"
      expect_line "verskz=KRK"
      expect_no_text "name2=Zweig Nord"
    fi
    OUT="$(dump "$t" 2>&1)"
    case "$kind" in
      junk) expect_text "Damaged: 7 bytes after the end mark" ;;
      hdr*) expect_text "Damaged: the header length" ;;
      *) expect_text "Damaged: the header counts $(header_count "$t") records" ;;
    esac
    [ "$(sha256sum <"$DATA$t.dbf")" = "$before" ] || fail "$t ($kind): rtcli dump changed the file"

    # "Ja": taken as it stands, never shorter; then whole for every later start.
    play <<P
${OPEN[$t]}
answer Yes
${TAKEN[$t]:-}
P
    expect_rc 0
    [ -z "${TAKEN[$t]:-}" ] || expect_in_table "$t" "Zweig Nord"
    expect_text "@box Tabelle beschädigt | Die Tabelle $t.dbf ist beschädigt: "
    if [ "$kind" = junk ]; then
      # Junk is no record: the box says it is cut off, and only it is.
      expect_text "hinter ihrer Endmarke stehen noch 7 Bytes, die zu keinem Datensatz gehören"
      expect_text "Die Bytes hinter der Endmarke werden dabei abgeschnitten"
      [ "$(size "$t")" -eq $((bytes - 7)) ] || fail "$t (junk): $bytes bytes before, $(size "$t") after the user took it"
    else
      [ "$(size "$t")" -ge "$bytes" ] || fail "$t ($kind): $bytes bytes before, $(size "$t") after the user took it"
    fi
    OUT="$(dump "$t" 2>&1)"
    expect_no_text "Damaged:"
    kept="$(records "$t")" want=${WANT[$t]}
    [ "$kind" != record ] && [ "$kind" != block ] || want=$holds  # the file holds fewer records
    [ "$kept" -eq "$want" ] || fail "$t ($kind): $kept records taken, the file holds $want"
    [ "$kind" = record ] || [ "$kind" = block ] || expect_text "${LAST[$t]}"
    expect_no_text "GARBAG"
    play <<<"${OPEN[$t]}"
    expect_rc 0
    expect_no_text "beschädigt"
    [ "$(records "$t")" -eq "$kept" ] || fail "$t ($kind): $(records "$t") records after the next start, $kept before"
  done
done

# Whole tables, with and without the end mark, one record of them deleted: no word; the start's
# pack removes the deleted record of the case tables, and the cash book saves into its table.
for t in best auftr kbbuch; do
  for kind in "" nomark; do
    rm -rf "$INST"; cp -a "$WHOLE" "$INST"
    damage "$t" deleted
    [ -z "$kind" ] || damage "$t" "$kind"
    if [ "$t" = kbbuch ]; then play <<<"${OPEN[$t]}
${SAVE[$t]}"
    else play </dev/null
    fi
    expect_rc 0
    expect_no_text "beschädigt"
    OUT="$(dump "$t" 2>&1)"
    expect_no_text "Damaged:"
    want=${WANT[$t]}
    if [ "$t" = kbbuch ]; then
      expect_no_text "Einlage"  # the first booking, deleted by the save
      want=$((want + 1))        # its table is not packed at the start
    fi
    [ "$(records "$t")" -eq "$want" ] || fail "$t ${kind:-with its end mark}: $(records "$t") records, expected $want"
  done
done
pass
