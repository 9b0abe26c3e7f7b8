# The table being edited emptied or cut by another program while the description editor is open:
# every F10 is refused in the same word, which says why, and keeps the editor with the typing;
# nothing is written into the file. Once the other program has put the table back, F10 stores the
# typed row once.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
BEFORE="$E2E_TMP/before"
cp -a "$INST" "$BEFORE"
for row in "empty|die Datei ist leer" "cut 1024|die Datei enthält nur 2 der 32 Datensätze" \
  "cut 20|die Datei endet in ihrem Dateikopf"; do
  change="${row%%|*}" why="${row#*|}"
  rm -rf "$INST" "$SIG"/*; cp -a "$BEFORE" "$INST"
  cp -p "${DATA}s_art.dbf" "$E2E_TMP/s_art.sound"
  bg_play A <<P
press Formulare
press Masken
press Bearbeiten
focus TEXT
key End
type QQ
wait $SIG/changed
key F10
dump
key Esc
key F10
dump
key Esc
dump
wait $SIG/back
key F10
dump
P
  reach A changed
  set -- $change
  if [ "$1" = empty ]; then : >"${DATA}s_art.dbf"; else truncate -s "$2" "${DATA}s_art.dbf"; fi
  left="$(sha256sum <"${DATA}s_art.dbf")"
  go changed
  reach A back
  [ "$(sha256sum <"${DATA}s_art.dbf")" = "$left" ] || fail "$change: s_art.dbf was written after the change"
  cp -p "$E2E_TMP/s_art.sound" "${DATA}s_art.dbf"
  go back
  bg_end A
  expect_rc 0
  expect_no_text "@box Fehler"
  # The word's lines (a ";" in it begins a line of the box).
  for word in "@label Die Tabelle s_art.dbf ist beschädigt: $why" \
    "Die Änderungen bleiben im Editor: F10 speichert erneut, Esc verwirft sie."; do
    [ "$(grep -cF -- "$word" <<<"$OUT")" = 2 ] || fail "$change: not both F10 refused in: $word"
  done
  # The editor with the typing after the refusals, then form management after the store.
  grep -A40 -xF "@dialog Eingabe/Änderung von: s_art" <<<"$OUT" | grep -qxF "TEXT=Art-Nr.:QQ" ||
    fail "$change: the editor or its typing is gone after the refusals"
  expect_line "@dialog F O R M U L A R - Verwaltung und P A R A M E T E R - Einstellung"
  n="$("$SVCLI" rows "$DATA" s_art | grep -c "Art-Nr.:QQ" || true)"
  [ "$n" = 1 ] || fail "$change: the typed row is stored $n times"
done
pass
