# A journal reaches only the files of its own data directory. A program text cannot write or erase
# a journal (the path rules refuse the name), nor write over the invoice's in-use marker while the
# invoice window holds it; a journal left in the data directory by hand that
# names a file outside it (absolute, "../..", a table elsewhere) is carried out nowhere: the start
# reports it once naming it, sets it aside, leaves the outside file as it was and goes on to the
# case window. A journal that names only its own files is still carried out.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/journal_fixture.bash"
new_installation
OUTSIDE="$E2E_TMP/outside"
mkdir -p "$OUTSIDE"
CASE_WINDOW="@dialog Sorvanta  -  Bestattungen Ombra  -  Velmingen"

# A program text writes the payload, then a journal whose bytes it worked out (here read from a
# file it was given), then opens a table: the journal's name is refused, nothing is renamed.
echo old >"$OUTSIDE/victim.txt"
plant_journal "$DATA/evil.bin" file payload.txt "$OUTSIDE/victim.txt"
play <<'P'
eval MemoWrit("daten\payload.txt", "echo written by a program text")
answer Abbrechen
eval MemoWrit("daten\save.evil-2-0.svjrn", MemoRead("daten\evil.bin"))
answer Abbrechen
eval FErase("daten\" + Directory("daten\*.svjrn")[1][1])
eval DbUseArea(.T., , "vv", "VVX", .T.), DbCloseArea()
P
expect_rc 0
expect_line "@box Fehler | Die Datei save.evil-2-0.svjrn kann nicht geöffnet werden. Die Datei ist das Protokoll einer Speicherung; kein Programmtext öffnet sie. -> Abbrechen"
# The other: the program's own journal, named by what Directory() lists.
[ "$(grep -c '^@box Fehler | Die Datei save\..*\.svjrn kann nicht geöffnet werden\. Die Datei ist das Protokoll einer Speicherung; kein Programmtext öffnet sie\. -> Abbrechen$' <<<"$OUT")" = 2 ] ||
  fail "writing and erasing a journal were not both refused by name"
[ "$(cat "$OUTSIDE/victim.txt")" = old ] || fail "a program text's journal replaced a file outside the installation"
[ -z "$(find "$DATA" -name '*.svjrn')" ] || fail "a program text left a journal: $(ls "$DATA")"
[ -f "$DATA/payload.txt" ] || fail "the payload was moved"

# The invoice window holds its work table as the order's in-use marker: a program text's write
# over it fails (.F.), the marker stays the table.
seed 4711 Krämer
play <<'P'
key Alt+R
press Rechnung erstellen
answer No
eval MemoWrit("daten\r_004711.dbf", "x")
eval Directory("daten\r_004711.dbf")[1][2] > 1
P
expect_rc 0
[ "$(grep '^= ' <<<"$OUT" | tr '\n' ' ')" = "= .F. = .T. " ] || fail "a program text wrote over the invoice's in-use marker"

# Journals left by hand. Each row: the name the report gives, then what the journal holds.
rows=(
  "$OUTSIDE/victim.txt|file payload.txt $OUTSIDE/victim.txt"
  "../../outside/victim.txt|file payload.txt ../../outside/victim.txt"
  "$OUTSIDE/vv.dbf|image $OUTSIDE/vv.dbf 1 0"
)
for row in "${rows[@]}"; do
  named="${row%%|*}" holds="${row#*|}"
  echo old >"$OUTSIDE/victim.txt"
  cp "$DATA/vv.dbf" "$OUTSIDE/vv.dbf"
  # shellcheck disable=SC2086
  plant_journal "$DATA/save.ws-99-0.svjrn" $holds
  planted="$(od -An -tx1 <"$DATA/save.ws-99-0.svjrn")"
  play <<'P'
answer Abbrechen
dump
P
  expect_rc 0
  expect_line "$CASE_WINDOW"
  expect_line "@box Fehler | Die abgebrochene Speicherung save.ws-99-0.svjrn nennt eine Datei, die sie nicht ändern darf ($named), und wird nicht ausgeführt. Sie wurde als save.ws-99-0.svjrn.unbrauchbar beiseitegelegt. -> Abbrechen"
  [ "$(grep -c '^@box ' <<<"$OUT")" = 1 ] || fail "$holds: reported more than once"
  [ "$(cat "$OUTSIDE/victim.txt")" = old ] || fail "$holds: the file outside was replaced"
  cmp -s "$DATA/vv.dbf" "$OUTSIDE/vv.dbf" || fail "$holds: the table outside was written"
  [ -f "$DATA/payload.txt" ] || fail "$holds: the payload was moved"
  [ -z "$(whole_journals)" ] || fail "$holds: the journal was left for the next start"
  [ "$(od -An -tx1 <"$DATA/save.ws-99-0.svjrn.unbrauchbar")" = "$planted" ] || fail "$holds: not set aside as it was"
  # Once: the next start says nothing of it.
  play <<'P'
dump
P
  expect_rc 0
  expect_line "$CASE_WINDOW"
  expect_no_text "@box"
  rm "$DATA/save.ws-99-0.svjrn.unbrauchbar"
done

# A journal of this directory's own files is carried out by the start, without a word.
echo old >"$DATA/probe.txt"
echo new >"$DATA/probe.txt.77-0.svtmp"
plant_journal "$DATA/save.ws-98-0.svjrn" file probe.txt.77-0.svtmp probe.txt
play <<'P'
dump
P
expect_rc 0
expect_line "$CASE_WINDOW"
expect_no_text "@box"
[ "$(cat "$DATA/probe.txt")" = new ] || fail "a journal of the directory's own files was not carried out"
[ -z "$(find "$DATA" -name '*.svjrn*')" ] || fail "the completed journal was left: $(ls "$DATA")"
pass
