# A record window (articles, appointments) whose record another workstation holds: the way out
# (F10, or Tab and later F10) asks once; "Abbrechen" keeps the window with the typing, and once the
# other workstation lets go, F10 stores the typing once.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
network_operation
seed 4712 Krämer "art->($(art 500 'Gutschrift' 1 0.07), DbCommit(), DbUnlock())"
play <<'P'
focus cStringN
type 4711
press Neu
focus name
type Mustermann
press Termine
press Neu
type 15032024
key Tab
type Besprechung Meier
key Tab
key Esc
key F10
answer Yes
P
expect_rc 0
cp -a "$INST" "$E2E_TMP/base"

# WINDOW|TABLE|OPENING STEPS (; between lines)|ENTRY|KEY BEFORE TYPING|TYPED|STORED AS (a grep -F on the
# table's dump)
while IFS='|' read -r win table open entry prep typed stored; do
  for way in F10 Tab; do
    rm -rf "$INST"; cp -a "$E2E_TMP/base" "$INST"; rm -f "$SIG"/*
    bg_play A <<P
${open//;/$'\n'}
focus $entry
key $prep
wait $SIG/held
type $typed
key $way
answer Cancel
dump
wait $SIG/free
key F10
P
    reach A held
    rtcli_holds "$table" 1
    go held
    reach A free
    kill "$HELD"; wait "$HELD" 2>/dev/null || true
    go free
    bg_end A; expect_rc 0
    asked="$(grep -c '^@box Datensatz gesperrt' <<<"$OUT" || true)"
    [ "$asked" = 1 ] || fail "$win, $way: the held record was asked about $asked times, not once"
    grep -qF -- "$entry=" <<<"$OUT" || fail "$win, $way: after Abbrechen the window was gone"
    grep -F -- "$entry=" <<<"$OUT" | grep -qF -- "${typed# }" \
      || fail "$win, $way: after Abbrechen the window no longer shows what was typed"
    rows="$("$RTCLI" dump --data "$DATA" "$table")"
    grep -qF -- "$stored" <<<"$rows" || { OUT="$rows"; fail "$win, $way: the typing was not stored once the record was free"; }
  done
done <<T
articles|art|key Alt+R;press Artikel/Leistungen;focus cArtLei;type 500;key Enter;key Enter|&v_p_s|Ctrl+Y|12,34|12.34
appointments|term|focus cStringN;type 4711;key Enter;press Termine;press Anfang|tx|End| spaeter|Besprechung Meier spaeter
T
pass
