# A new article's number or insurer's key that another record has is refused when the entry is
# left; a click into another entry right after the refusal (the user's next try when Tab did not
# move) is refused the same way: the focus stays in the key entry, what is typed next goes there,
# and no record is stored under a blank key with the typing meant for the other entry.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation

# WINDOW|OPEN|KEY ENTRY|TAKEN|OTHER ENTRY|TABLE|FIELD OF OTHER: the window opened by OPEN (play
# lines, \n between), a record with the key TAKEN stored first, then "Neu", TAKEN typed and left by
# WAY, then a click into OTHER and "Zweite" typed.
ROWS='articles|key Alt+R\npress Artikel/Leistungen|art_lei|100|bez2|art|bez2
insurers|key Alt+G\npress Adressbuch|verskz|AZ|name2|vers|name2'
WAYS=("key Tab" "key Enter")

mapfile -t rows <<<"$ROWS"
for row in "${rows[@]}"; do
  IFS='|' read -r window open key taken other table field <<<"$row"
  for way in "${WAYS[@]}"; do
    rm -rf "$INST"; new_installation
    play <<P
$(printf '%b' "$open")
press Neu
type $taken
key Tab
type Erster
key Tab
press Neu
type $taken
$way
focus $other
type Zweite
dump
key Esc
key F10
answer Yes
P
    expect_rc 0
    got="$(grep -E "^($key|$other)=" <<<"$OUT" | tr '\n' ' ')"
    case "$got" in
      "$key=Zweite "*|"$key=Zweit "*|"$key=Zweit$taken "*) ;;
      *) fail "$window, $way, then a click into $other: the entries show '$got', not the typing in $key" ;;
    esac
    grep -q "^$other=Zweite" <<<"$OUT" && fail "$window, $way: the click passed over the refused key (dump: $got)"
    blank="$("$RTCLI" eval --data "$DATA" "DbUseArea(.T., , \"$table\", , .T.)" \
      "nBlank := 0" "DbEval({|| nBlank := nBlank + IIf(Empty(FieldGet(1)) .And. 'Zweite' \$ FieldGet(FieldPos('$field')), 1, 0)})" "nBlank" 2>&1 | tail -1)"
    [ "$blank" = "0" ] || fail "$window, $way: a record under a blank key holds 'Zweite' ($blank)"
  done
done
pass
