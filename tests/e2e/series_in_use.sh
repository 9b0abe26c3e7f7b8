# The series editor against another workstation: while another editor holds the series marker the
# message comes and Esc opens nothing; while another workstation has serie open, saving asks, No
# keeps the dialog with its copy, and leaving without saving keeps serie as it was.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation

# hold FILE MODE [AFTER]: another workstation's open of FILE (the byte every open locks: shared
# "sh", exclusive "ex") until the process in HELD is killed; with AFTER (a file pattern), only once
# such a file exists (the program opens its tables exclusively while it starts).
hold() {
  /usr/bin/python3 - "$1" "$2" "${3:-}" <<'PY' &
import fcntl, glob, os, sys, time
path, mode, after = sys.argv[1], sys.argv[2], sys.argv[3]
while after and not glob.glob(after):
    time.sleep(0.001)
fd = os.open(path, os.O_RDWR | os.O_CREAT)
kind = fcntl.LOCK_SH if mode == "sh" else fcntl.LOCK_EX
while True:
    try:
        fcntl.lockf(fd, kind | fcntl.LOCK_NB, 1, 999999999)
        break
    except OSError:
        time.sleep(0.001)
open(path + ".held", "w").close()
time.sleep(120)
PY
  HELD=$!
  [ -n "${3:-}" ] && return
  # A loaded machine can take seconds to start the other workstation.
  for _ in $(seq 600); do [ -e "$1.held" ] && break; sleep 0.1; done
  [ -e "$1.held" ] || fail "the other workstation did not get $1"
  rm -f "$1.held"
}

hold "${DATA}se8lock.dbf" ex
play <<'P'
key Alt+R
press Artikel-Serien
dump
key Esc
dump
answer Yes
key F10
P
kill $HELD
rm -f "${DATA}se8lock.dbf"  # the other editor has ended
expect_rc 0
expect_line "@dialog A C H T U N G !"
expect_line "@dialog Sorvanta  -  Bestattungen Ombra  -  Velmingen"
ls "$DATA" | grep -qi '^se8.*\.ntx' && fail "a series copy was made while another editor held the series"

# serie is taken by the other workstation as soon as the editor has made its copy.
hold "${DATA}serie.dbf" sh "$TMPDIR/sorvanta-*/se8X*.ntx"
play <<'P'
key Alt+R
press Artikel-Serien
dump
press Neu
type 7
key Tab
type ABC
answer No
key F10
dump
answer No
key Esc
answer Yes
key F10
P
kill $HELD
rm -f "${DATA}serie.dbf.held"
expect_rc 0
expect_text "@box SERIE für RECHNUNG beenden. | Die Serie ist an einem anderen Arbeitsplatz geöffnet. Nochmal versuchen? -> No"
expect_line "@dialog Eingabe/Änderung von Artikel-Serien"
expect_text "@box SERIE für RECHNUNG beenden. | Änderungen speichern? -> No"
[ "$(dump serie | grep -c 'ABC')" -eq 0 ] || fail "a discarded line reached serie"
ls "$DATA" | grep -qi '^se8' && fail "series files left: $(ls "$DATA" | grep -i '^se8')"
pass
