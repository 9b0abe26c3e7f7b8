# The settings of the data directory emptied from outside, or cut to their header counting no
# record, while workstations print an invoice (each draws its number from the settings record).
# Rows: one workstation alone; two that hold the box "Tabelle beschädigt" at once and answer "Ja"
# at one moment; two whose prints go on at one moment, so that one is asked and answers "Ja" while
# the other's print reaches the settings. Every time the table made anew holds exactly one
# settings record, the installation's, and each invoice has a number of its own. Before, the other
# workstation added a second record between the header made anew and the first one's record, or,
# opening the table in the moment it was made anew, took it for damaged ("Die Tabelle mwstdat.dbf
# ist beschädigt" in the invoice number's row).
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/damage.bash"
new_installation
seed_case 4711 Krämer
seed_case 4712 Lehmann
network_operation
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"

HEADER="$(/usr/bin/python3 -c 'import struct,sys; print(struct.unpack_from("<H",open(sys.argv[1],"rb").read(),8)[0])' "${DATA}mwstdat.dbf")"
# asking TAG...: every program TAG holds the box over the table without its record: it has the file
# open while the file still holds none, so nobody has answered yet.
asking() {
  local tag p
  [ "$(stat -c %s "${DATA}mwstdat.dbf")" -le $((HEADER + 1)) ] || return 1
  for tag in "$@"; do
    p="$(pgrep -P "${_bg_pid[$tag]}" -x ombrax)" || return 1
    ls -l "/proc/$p/fd" 2>/dev/null | grep -q "/daten/mwstdat.dbf$" || return 1
  done
}

# Per row: the workstations and how the answer meets them. held: each prints (F10 in the
# preview), the boxes are held until every one is up, then answered at one moment. moment: the
# prints go on at one moment, each box is answered as it comes.
# A round of two shows a race now and then: each is played a number of times.
# header: the header alone, counting no record, as another workstation's pack that died leaves it.
ROWS=("held|A|empty" "held|A|header")
for _ in $(seq 12); do ROWS+=("held|A B|empty" "moment|A B|empty"); done
for _ in $(seq 4); do ROWS+=("held|A B|header" "moment|A B|header"); done
declare -A CLAUSE=([empty]="die Datei ist leer" [header]="sie enthält keinen Datensatz")
for row in "${ROWS[@]}"; do
  IFS='|' read -r how desks kind <<<"$row"
  fresh
  rm -f "$SIG"/* "$E2E_TMP"/?.pdf
  for tag in $desks; do
    order=4711; [ $tag = B ] && order=4712
    if [ "$how" = held ]; then
      print=$'wait '"$SIG"$'/print\nkey F10\nwait '"$SIG/ja"
    else
      print=$'wait '"$SIG"$'/ja\nkey F10'
    fi
    bg_play $tag <<P
focus cStringS
type $order
press suche Nr.
key Alt+R
press Rechnung erstellen
answer No
wait $SIG/go
choose $E2E_TMP/$tag.pdf
key Alt+D
$print
maybe Yes Soll die Tabelle mit den Einstellungen einer neuen Installation
maybe OK Gedruckt in die PDF-Datei
key F10
P
    reach $tag go
  done
  if [ $kind = empty ]; then
    : >"${DATA}mwstdat.dbf"
  else
    /usr/bin/python3 -c 'import struct,sys; p=sys.argv[1]; b=open(p,"rb").read(); h=bytearray(b[:int(sys.argv[2])]); struct.pack_into("<I",h,4,0); open(p,"wb").write(bytes(h))' "${DATA}mwstdat.dbf" "$HEADER"
  fi
  go go
  if [ "$how" = held ]; then
    for tag in $desks; do reach $tag print; done
    go print
  fi
  for tag in $desks; do reach $tag ja; done
  if [ "$how" = held ]; then
    for _ in $(seq 1200); do asking $desks && break; sleep 0.05; done
    asking $desks || fail "$row: the box over the settings without their record is not held"
  fi
  go ja
  asked=0
  for tag in $desks; do
    bg_end $tag
    expect_rc 0
    expect_no_text "@box Fehler"
    grep -q "^@box Tabelle beschädigt | Die Tabelle mwstdat.dbf ist beschädigt: ${CLAUSE[$kind]}" <<<"$OUT" && asked=$((asked + 1))
  done
  [ "$how" != held ] || [ "$asked" -eq "$(wc -w <<<"$desks")" ] || fail "$row: not every workstation was asked"
  OUT="$("$RTCLI" dump --data "$DATA" mwstdat 2>&1)"
  grep -qx "Records: 1" <<<"$OUT" || fail "$row: not one settings record: $(grep "^Records:" <<<"$OUT")"
  expect_no_text "Damaged"
  expect_text "Velmingen"
  numbers="$(for tag in $desks; do pdftotext -layout "$E2E_TMP/$tag.pdf" - | grep -oE "Rechnung Nr\. +[0-9]+" | grep -oE "[0-9]+$"; done)"
  [ "$(sort -u <<<"$numbers" | wc -l)" -eq "$(wc -w <<<"$desks")" ] || { OUT="$numbers"; fail "$row: the invoices do not have a number each"; }
done
pass
