# A record's typed change met by a full disk or a write error at each file operation of its write:
# in network operation, where an entry's typing is written when the entry is left (the case window,
# the appointments, the articles), and at the case window's F10 in local operation with a changed
# key (the name). No error dialog, a failure that stopped the write is told naming the file, the
# window stays with the typing, the next F10 with room stores every typed field, and the indexes
# hold the table's keys throughout (a write told as failed is not half in the files).
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/write_fault.bash"
new_installation
seed_case 4711 Mustermann
play <<'P'
focus cStringN
type 4711
key Enter
press Termine
press Neu
type 01022024
key Tab
type Alter Termin
key Tab
key F10
key Alt+R
press Artikel/Leistungen
press Neu
type 100
key Tab
type Sarg Eiche
key Tab
key F10
P
expect_rc 0
LOCAL="$E2E_TMP/local" NET="$E2E_TMP/net"
cp -a "$INST" "$LOCAL"
network_operation
cp -a "$INST" "$NET"

# Each row: the operation, the window, its table, its indexes, the dialog the window shows, the
# line that writes the typed change, the record's line in the table as every typed field makes it
# (a pattern), and the steps.
check() {
  local played="$OUT"
  expect_rc 0
  dump "$table" | grep -qE "$stored" || { OUT="$(dump "$table")"; fail "$name, $WHERE: the typed fields are not stored"; }
  for x in $indexes; do
    OUT="$("$RTCLI" ntx --data "$DATA" --check --table "$table" "$x.ntx" 2>&1)" || fail "$name, $WHERE: index $x"
  done
  OUT="$played"
  [ -z "$AT" ] && return
  # A failure that stopped the write is told (one the write got past, the journal's emptying, is not).
  if grep -q "^@box A C H T U N G" <<<"$OUT"; then
    grep -qE "^@box A C H T U N G ! \| Die (Tabelle $table\.dbf|Memodatei $table\.dbt|Indexdatei [a-z_]+\.ntx) kann nicht geschrieben werden\..* bleib(t|en) im Fenster\." <<<"$OUT" ||
      fail "$name, $WHERE: the failure is not told naming the file"
    told=$((told + 1))
  fi
  expect_line "$window"
}

while IFS='%' read -r -u 3 mode name table indexes window line stored steps; do
  script="$E2E_TMP/$name.txt"
  tr ';' '\n' <<<"$steps" >"$script"
  [ "$mode" = net ] && BEFORE="$NET" || BEFORE="$LOCAL"
  told=0
  each_fault "$script" "$line" check
  [ "$told" -gt 0 ] || fail "$name: no failure of the entry's write was told"
done 3<<'T'
net%case%best%xauftrnr xname xanspnam xstrasse%@dialog Sorvanta  -  Bestattungen Ombra  -  Velmingen%7%Hans +\|MustermannX%focus cStringN;type 4711;key Enter;focus name;key End;type X;focus vorname;maybe OK A C H T U N G;type Hans;dump;key F10;answer Yes
net%appointments%term%xterm xaufterm%@dialog Eingabe/Änderung von Terminen%9%20240210\|Alter Termin spaeter +\|Raum 2%focus cStringN;type 4711;key Enter;press Termine;press Anfang;focus datum;key Home;type 10022024;focus tx;maybe OK A C H T U N G;key End;type  spaeter;focus tx2;type Raum 2;dump;key F10
net%articles%art%xart_lei%@dialog Eingabe/Änderung von Artikeln/Leistungen%6%Sarg EicheX +\|Lang%key Alt+R;press Artikel/Leistungen;focus bez;key End;type X;focus bez2;maybe OK A C H T U N G;type Lang;dump;key F10
local%case_f10%best%xauftrnr xname xanspnam xstrasse%@dialog Sorvanta  -  Bestattungen Ombra  -  Velmingen%7%Hans +\|MustermannX%focus cStringN;type 4711;key Enter;focus name;key End;type X;key F10;maybe OK A C H T U N G;maybe No sofort beenden;focus vorname;type Hans;dump;key F10;answer Yes
T
pass
