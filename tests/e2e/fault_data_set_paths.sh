# Data-set directories from the settings table become data directories only when they are one: "/"
# and a directory above the start directory are refused with a message naming the field (the
# program runs on), an empty field is none, and a data set on another share keeps working.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
SHARE="$E2E_TMP/share/daten2/"
mkdir -p "$SHARE"
cp "$DATA"mwstdat.dbf "$DATA"best.dbf "$DATA"best.dbt "$SHARE"
set_field() {  # TABLE-DIR FIELD VALUE: what a program text could write into the settings
  "$RTCLI" eval --data "$1" "DbUseArea(.T.,,\"mwstdat\",,.F.), FieldPut(FieldPos(\"$2\"), \"$3\"), DbCloseArea()" >/dev/null
}
set_field "$DATA" netver2 "/"
set_field "$DATA" netver3 "$E2E_TMP/"
set_field "$DATA" netver4 "$SHARE"

play <<P
answer OK
answer OK
eval MemoWrit("${SHARE}probe.txt", "x")
P
expect_rc 0
expect_text '@box Datenbestand | Das Feld netver2 in mwstdat.dbf nennt kein Datenverzeichnis: "/". Dieser Datenbestand wird nicht benutzt. -> OK'
expect_text "@box Datenbestand | Das Feld netver3 in mwstdat.dbf nennt kein Datenverzeichnis: \"$E2E_TMP/\". Dieser Datenbestand wird nicht benutzt. -> OK"
expect_line "= .T."
[ -f "${SHARE}probe.txt" ] || fail "the data set on the other share is not reachable"

# The refused directories stay outside the path rules.
play <<P
answer OK
answer OK
answer Abbrechen
eval MemoRead("/etc/hostname")
P
expect_rc 0
expect_text "@box Fehler | Die Datei hostname kann nicht geöffnet werden. Der Pfad /etc/hostname liegt außerhalb der Verzeichnisse des Programms. -> Abbrechen"
grep -qF "Path outside the start, drive and data directories" "$INST/sorvanta-error.log" || fail "no path error logged"

# netver of the start directory: "/" is refused, the program runs on daten/; empty is no data set.
set_field "$INST/" netver "/"
set_field "$DATA" netver2 ""
set_field "$DATA" netver3 ""
play <<'P'
answer OK
eval Set(7)
dump
P
expect_rc 0
expect_text '@box Datenbestand | Das Feld netver in mwstdat.dbf nennt kein Datenverzeichnis: "/". Das Programm arbeitet mit daten/. -> OK'
expect_line "= daten/"
expect_line "@dialog Sorvanta  -  Bestattungen Ombra  -  Velmingen"
pass
