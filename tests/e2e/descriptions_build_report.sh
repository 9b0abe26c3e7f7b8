# A row the dialog cannot build is skipped with a word when the window is built, never in silence.
# First every window built from a shipped description, opened from the case window, builds without
# a report. Then an entry over a name the cash book does not know ("nixda"), typed into s_kass in
# the screen editor as a user types a new row: the editor's save refuses it. The same row in an
# s_kass written elsewhere: opening the cash book names the row in the box "Bildschirmbeschreibung"
# and in the error log, and the rest of the window is there.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
M=$(date +%m.%Y)
play <<'P'
focus cStringN
type 4711
press Neu
focus name
type Mustermann
answer Yes
key F10
P
expect_rc 0

# WHAT|the steps from the case window (";" between lines)|the dialog that must be open then
while IFS='|' read -r -u 3 what steps dialog; do
  play <<<"$(tr ';' '\n' <<<"$steps")"$'\n'"dump"
  [ "$RC" -eq 0 ] || fail "$what: exit code $RC"
  [ "$(grep '^@dialog' <<<"$OUT" | tail -1)" = "@dialog $dialog" ] || fail "$what: not opened: $(grep '^@dialog' <<<"$OUT" | tail -1)"
  expect_no_text "übersprungen"
done 3<<T
case window||Sorvanta  -  Bestattungen Ombra  -  Velmingen
spouse|key Alt+P|Ehe-Partner :
case search list|focus cStringF;type Muster;press Verstorbene|Bitte auswählen (<ESC> = nichts auswählen) :
appointments|press Termine|Eingabe/Änderung von Terminen
appointments' pick list|press Termine;press Suche Datum|Termine suchen
cash book|press Kasse|K a s s e n b u c h
cash book's text pick list|press Kasse;key Enter;type 05.$M;key Enter;key Enter;key Enter;type 99;key Enter|Bitte auswählen (<ESC> = nichts auswählen) :
standard texts|press Kasse;press Standardtexte|Eingabe/Änderung von Standardtexten für die Kasse
form management|press Formulare|F O R M U L A R - Verwaltung und P A R A M E T E R - Einstellung
screen editor|press Formulare;press Masken;press Bearbeiten|Eingabe/Änderung von: s_art
sheet editor|press Formulare;press Bearbeiten|Eingabe/Änderung von: bl_b
descriptions' pick list|press Formulare;press Masken;press Bearbeiten;press Suchen|Dateien suchen
articles|key Alt+R;press Artikel/Leistungen|Eingabe/Änderung von Artikeln/Leistungen
series|key Alt+R;press Artikel-Serien|Eingabe/Änderung von Artikel-Serien
series' article pick list|key Alt+R;press Artikel-Serien;press Artikel nach Text|Artikel suchen
batch|key Alt+R;press Stapel Barvorlagen|Stapelverarbeitung
order control|key Alt+R;press Auftragskontrolle|A U F T R A G S  -  K O N T R O L L E
invoice|key Alt+R;press Rechnung erstellen;answer No|Rechnung
invoice's article pick list|key Alt+R;press Rechnung erstellen;answer No;type abc;key Tab|Bitte auswählen (<ESC> = nichts auswählen) :
policies|key Alt+G;press Policen|Versicherungsanschreiben zu Auftrag   4711 / Verstorbener: Mustermann,  / Auftraggeber: ,
policies' insurer pick list|key Alt+G;press Policen;press Neu;type ZZZ;key Enter|Versicherungsadresse suchen zu ZZZ
address book|key Alt+G;press Adressbuch|Eingabe/Änderung von Versicherungs-Adressen
T
! grep -qF "übersprungen" "$INST/sorvanta-error.log" 2>/dev/null || fail "error log: $(cat "$INST/sorvanta-error.log")"

# The fifth description in the editor's pick list is s_kass.
play <<'P'
press Formulare
press Masken
press Bearbeiten
press Suchen
key Down
key Down
key Down
key Down
key Enter
press Neu
type C
focus FIELD_NAME
type nixda
focus FIELD_LEN
type 10
focus FIELD_POS
type 71
focus SPAF
type 97
focus ZEIF
type 3
focus BRF
type 100
focus HOF
type 20
focus SPAT
type 10
focus ZEIT
type 3
focus BRT
type 85
focus HOT
type 20
focus TEXT
type Kaputt:
key F10
dump
key Esc
key Esc
P
expect_rc 0
# The editor's save check refuses the name, so the row comes from a description written elsewhere
# (an older installation's s_kass, loaded with the tool as an administrator would).
expect_line "@label Nr. 71 (nixda): Das Feld NIXDA gibt es nicht."
rows=$("$SVCLI" rows "$DATA" s_kass)
! grep -q "^nixda" <<<"$rows" || fail "the editor saved the unknown name into s_kass"
printf 'FIELD_NAME\tFIELD_TYPE\tFIELD_LEN\tFIELD_DEC\tFIELD_POS\tSPAF\tZEIF\tBRF\tHOF\tSPAT\tZEIT\tBRT\tHOT\tTAB_STOP\tZAHL_FORM\tTEXT\tFNAME\nnixda\tC\t10\t0\t71\t97.0\t3.0\t100.0\t20.0\t10.0\t3.0\t85.0\t20.0\tT\t\tKaputt:\ts_kass\n' |
  "$SVCLI" rows --append "$DATA" s_kass >/dev/null || fail "svcli could not append the row"
rows=$("$SVCLI" rows "$DATA" s_kass)
grep -q "^nixda" <<<"$rows" || fail "the row is not in s_kass"
play <<'P'
answer OK
press Kasse
dump
P
expect_rc 0
expect_line "@box Bildschirmbeschreibung | s_kass: Zeile 71 (C) übersprungen: Das Feld NIXDA gibt es nicht. -> OK"
expect_line "@dialog K a s s e n b u c h"
expect_line "nBelnr=   0"
grep -qF "s_kass: Zeile 71 (C) übersprungen: Das Feld NIXDA gibt es nicht." "$INST/sorvanta-error.log" ||
  fail "not in the error log"
pass
