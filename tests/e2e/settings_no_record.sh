# Settings whose file holds a whole header and no record (another workstation's pack that died, a
# file cut to its header from outside), with the end mark after it or without: asked about as an
# emptied file is, at the start and under a print, naming what "Ja" writes. "Nein": the program
# goes on and the file stays byte for byte as it is (a case is typed and stored, the invoice is
# refused with the read-only word, an envelope printed by svcli reads them without writing); "Ja":
# the installation's one record. The settings held network operation "N" before: nothing puts the
# installation's "L" there without the question. A whole settings table asks nothing.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/damage.bash"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/invoice.lib"
new_installation
invoice_fixture  # case 4711 with three invoice lines
network_operation
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"
PDF="$E2E_TMP/r.pdf"

ASKED="@box Tabelle beschädigt | Die Tabelle mwstdat.dbf ist beschädigt: sie enthält keinen Datensatz."
QUESTION="Soll die Tabelle mit den Einstellungen einer neuen Installation als ihrem einzigen Datensatz neu angelegt werden?"
# What "Nein" leaves the program with, said in the question: at the start the installation's
# settings (network operation "N" becomes "L" for that run), under a print the ones read before.
NO_AT_START="Bei Nein bleibt die Tabelle unverändert und kann bis zum nächsten Start nur gelesen werden; bis dahin arbeitet das Programm mit den Einstellungen einer neuen Installation, also auch im Einzelplatzbetrieb."
NO_UNDER_PRINT="Bei Nein bleibt die Tabelle unverändert und kann bis zum nächsten Start nur gelesen werden; bis dahin arbeitet das Programm mit den Einstellungen, die es zuletzt aus ihr gelesen hat."
REFUSED="@box Nur lesen | Die Tabelle mwstdat.dbf ist beschädigt: sie enthält keinen Datensatz. Sie kann bis zum nächsten Start nur gelesen werden. Die Rechnung wird nicht gedruckt."
FIND="$SEARCH 4711
press suche Nr."
PRINT="key Alt+R
press Rechnung erstellen
choose $PDF
key Alt+D
key F10"
EXIT="key F10
answer Yes"
LEAVE="key F10
maybe No speichern
$EXIT"

# header_only KIND: the data directory's settings cut to their header counting no record; mark:
# the end mark after it.
header_only() {
  /usr/bin/python3 - "${DATA}mwstdat.dbf" "$1" <<'PY'
import struct, sys
p, kind = sys.argv[1], sys.argv[2]
b = open(p, "rb").read()
h = bytearray(b[:struct.unpack_from("<H", b, 8)[0]])
struct.pack_into("<I", h, 4, 0)
open(p, "wb").write(bytes(h) + (b"\x1a" if kind == "mark" else b""))
PY
}
settings() { "$RTCLI" dump --data "$DATA" mwstdat 2>&1; }
# one_record: the settings hold the installation's one record, read whole.
one_record() {
  OUT="$(settings)"
  grep -qx "Records: 1" <<<"$OUT" || fail "$1: not one settings record"
  expect_no_text "Damaged"
  OUT="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "mwstdat", , .T.)' 'FieldGet(FieldPos("loc_or_net"))' 2>&1)"
  [ "$(tail -1 <<<"$OUT")" = L ] || fail "$1: not the installation's record"
}

# ---- A whole settings table: nothing asked.
fresh
play <<<"$EXIT"
expect_rc 0
expect_no_text "beschädigt"

for kind in header mark; do
  # ---- At the start. Nein: the program goes on, a case is typed and stored, the invoice is
  # refused with a word; nothing is written into the settings.
  fresh
  header_only $kind
  before="$(sum mwstdat.dbf)"
  rm -f "$PDF"
  play <<P
answer No
$FIND
focus name
type Y
key Tab
key F10
answer Yes
P
  expect_text "$ASKED"
  expect_rc 0
  expect_text "$QUESTION"
  expect_text "$NO_AT_START"
  expect_no_text "@box Fehler"
  [ "$(sum mwstdat.dbf)" = "$before" ] || fail "$kind: the settings were written although the user said no"
  expect_in_table best "Yrämer"
  play <<P
answer No
$FIND
$PRINT
answer OK
$LEAVE
P
  expect_rc 0
  expect_text "$REFUSED"
  expect_no_text "@box Fehler"
  [ ! -e "$PDF" ] || fail "$kind: an invoice was printed over settings that take no writes"
  [ "$(sum mwstdat.dbf)" = "$before" ] || fail "$kind: the invoice wrote the settings"

  # svcli's envelope reads the settings and writes nothing (svcli answers every question No).
  PORT="$E2E_TMP/lpt1.prn"
  rm -f "$PORT"
  OUT="$(SORVANTA_LPT1="$PORT" "$SVCLI" eval --home "$INST" 'cLPT := "LPT1"' \
    'AdressKuvert("Debeka", "Leben", "Ring 2", "56068 Koblenz")' 2>&1)" || fail "$kind: svcli eval failed"
  expect_text "Tabelle beschädigt: Die Tabelle mwstdat.dbf ist beschädigt: sie enthält keinen Datensatz."
  grep -qF "Debeka" "$PORT" || fail "$kind: no envelope"
  [ "$(sum mwstdat.dbf)" = "$before" ] || fail "$kind: the envelope wrote the settings"

  # Ja: the installation's one record; the next start asks nothing.
  play <<P
answer Yes
$EXIT
P
  expect_rc 0
  expect_text "$QUESTION"
  one_record "$kind at the start"
  play <<<"$EXIT"
  expect_rc 0
  expect_no_text "beschädigt"

  # ---- Under a print: cut after the start, the invoice asks. Nein refuses it with a word; Ja
  # writes the installation's record and the invoice is printed with a number from it.
  for answer in No Yes; do
    fresh
    rm -f "$PDF" "$SIG"/*
    bg_play A <<P
$FIND
wait $SIG/cut
answer $answer
$PRINT
maybe OK Gedruckt in die PDF-Datei
maybe OK Nur lesen
$LEAVE
P
    reach A cut
    header_only $kind
    before="$(sum mwstdat.dbf)"
    go cut
    bg_end A
    expect_text "$ASKED"
    expect_rc 0
    expect_no_text "@box Fehler"
    if [ $answer = No ]; then
      expect_text "$NO_UNDER_PRINT"
      expect_text "$REFUSED"
      [ ! -e "$PDF" ] || fail "$kind: an invoice was printed over settings that take no writes"
      [ "$(sum mwstdat.dbf)" = "$before" ] || fail "$kind: the print wrote the settings although the user said no"
    else
      [ -s "$PDF" ] || fail "$kind: no invoice printed after Ja"
      pdf_has "$PDF" "Rechnung Nr\. +[0-9]+"
      one_record "$kind under a print"
    fi
  done
done

# ---- The start directory's settings (they name data set 1): the same question; Nein starts in the
# installation's data directory and writes nothing, Ja writes their one record.
for answer in No Yes; do
  fresh
  DATA="$INST/" header_only header
  before="$(DATA="$INST/" sum mwstdat.dbf)"
  play <<P
answer $answer
$FIND
dump
$EXIT
P
  expect_text "$ASKED"
  expect_rc 0
  expect_line "name=Krämer"
  if [ $answer = No ]; then
    [ "$(DATA="$INST/" sum mwstdat.dbf)" = "$before" ] || fail "start directory: the settings were written although the user said no"
  else
    OUT="$("$RTCLI" dump --data "$INST/" mwstdat 2>&1)"
    grep -qx "Records: 1" <<<"$OUT" || fail "start directory: not one settings record"
  fi
done
pass
