# A path the path rules refuse is named in the message: a directory outside the installation by
# the path as the program text wrote it (absolute, or above the start directory), a file by its name;
# the reason then names the path whole.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
OUTSIDE="$E2E_TMP/outside"
mkdir -p "$OUTSIDE"
echo x >"$OUTSIDE/probe.txt"
play <<P
answer Abbrechen
eval Directory("$OUTSIDE/*")
answer Abbrechen
eval Directory("..\\*.*")
answer Abbrechen
eval MemoRead("$OUTSIDE/probe.txt")
P
expect_rc 0
expect_line "@box Fehler | Das Verzeichnis $OUTSIDE/ kann nicht geöffnet werden. Der Pfad $OUTSIDE/ liegt außerhalb der Verzeichnisse des Programms. -> Abbrechen"
expect_line "@box Fehler | Das Verzeichnis ..\\ kann nicht geöffnet werden. Der Pfad ..\\ liegt außerhalb der Verzeichnisse des Programms. -> Abbrechen"
expect_line "@box Fehler | Die Datei probe.txt kann nicht geöffnet werden. Der Pfad $OUTSIDE/probe.txt liegt außerhalb der Verzeichnisse des Programms. -> Abbrechen"
expect_no_text "Die Datei  kann"
pass
