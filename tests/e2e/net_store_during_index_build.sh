# A new article stored with F10 while another workstation builds an index of the articles over its
# shared open, a build that lasts (a large table, a slow share): after a moment's quiet wait the
# store says which table is held and why, once. "Nochmal versuchen" after the build stores the
# article once; "Abbrechen" keeps the window with the typing (the store says it did not store), and
# F10 after the build stores it once. Before, the store waited up to two minutes without a word.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/damage.bash"
new_installation
network_operation
BASE="$E2E_TMP/base"
cp -a "$INST" "$BASE"
ASKED="@box Tabelle in Gebrauch | Die Tabelle art.dbf ist an einem anderen Arbeitsplatz gesperrt: dort wird gerade ein Index über sie aufgebaut. Nochmal versuchen? Abbrechen: dieser Schritt wird nicht ausgeführt, das Fenster und das Eingegebene bleiben. ->"

for answer in Retry Cancel; do
  fresh
  rm -f "$SIG"/* "${DATA}art.dbf.held" "$E2E_TMP/built"
  after=""
  [ "$answer" = Cancel ] && after=$'answer OK\ndump\nkey F10'
  bg_play A <<P
key Alt+R
press Artikel/Leistungen
press Neu
type 100
key Tab
type Kranz
key Tab
wait $SIG/store
key F10
wait $SIG/asked
answer $answer
$after
P
  reach A store
  # The other workstation's build: its open of art.dbf, the append byte and the build byte beside
  # it, held until the test lets go.
  /usr/bin/python3 - "${DATA}art.dbf" "$E2E_TMP/built" <<'PY' &
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR)
fcntl.lockf(fd, fcntl.LOCK_SH | fcntl.LOCK_NB, 1, 999999999)
fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, 1000000000)
fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, 999999998)
open(sys.argv[1] + ".held", "w").close()
while not os.path.exists(sys.argv[2]):
    time.sleep(0.01)
PY
  HELD=$!
  _bg_pid[held]=$HELD
  for _ in $(seq 600); do [ -e "${DATA}art.dbf.held" ] && break; sleep 0.1; done
  [ -e "${DATA}art.dbf.held" ] || fail "the other workstation did not get art.dbf"
  go store
  # The question is up (the box is held at its line), then the build ends and the user answers.
  reach A asked
  : >"$E2E_TMP/built"
  wait "$HELD" 2>/dev/null || true
  unset '_bg_pid[held]'
  go asked
  bg_end A
  [ -n "${E2E_SHOW:-}" ] && grep -E "^@box|^play" <<<"$OUT"
  expect_rc 0
  expect_text "$ASKED $answer"
  [ "$(grep -c "^@box Tabelle in Gebrauch" <<<"$OUT")" -eq 1 ] || fail "$answer: not asked once: $(grep "^@box" <<<"$OUT")"
  if [ "$answer" = Retry ]; then
    [ "$(grep -c "^@box" <<<"$OUT")" -eq 1 ] || fail "Retry: more boxes: $(grep "^@box" <<<"$OUT")"
  else
    expect_line "@box A C H T U N G ! | Der Datensatz wurde nicht gespeichert: Die Tabelle art.dbf ist von einem anderen Arbeitsplatz gesperrt. Das Eingegebene bleibt im Fenster. -> OK"
    expect_line "@dialog Eingabe/Änderung von Artikeln/Leistungen"
    grep -E "^[^@].*=" <<<"$OUT" | grep -q "Kranz" || fail "Cancel: the window no longer shows Kranz"
  fi
  rows="$(dump art | grep -E '^[0-9]+ +\|' || true)"
  [ "$(wc -l <<<"$rows")" -eq 1 ] && grep -qE '\|100 +\|Kranz ' <<<"$rows" || { OUT="$rows"; fail "$answer: article 100 (Kranz) was not stored once"; }
done
pass
