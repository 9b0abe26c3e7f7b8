# Sourced by case_leave_deleted.sh and net_leave_deleted.sh: the ways out of a deleted case, as a
# table, and the cases they lead to. Each row deletes its own case and leaves it one way; the case
# it lands on is typed into.

# Every case its own name, client, street and town, so that each search finds one case.
# 100001 is the first case, 999001 the last, 800001 the one appended last (the top of "Letzte
# Aufträge"); 500001/500002 and 600001/600002 are blocks of their own.
leave_cases() {
  local nr args=()
  for nr in 100001 $(seq 200001 200033) 500001 500002 600001 600002 999001 800001; do
    args+=("DbAppend()" "FieldPut(FieldPos('auftrnr'), $nr)" "FieldPut(FieldPos('name'), 'Name$nr')"
      "FieldPut(FieldPos('ansp_name'), 'Kunde$nr')" "FieldPut(FieldPos('strasse'), 'Gasse $nr')"
      "FieldPut(FieldPos('plz_ort'), 'Ort$nr')")
  done
  OUT="$("$SVCLI" eval --home "$INST" "${args[@]}" "DbCommit()" "DbUnlock()" 2>&1)" || fail "seeding the cases"
}

# A number typed into an entry of the case window over what it holds, and the button pressed.
typed_into() { printf 'focus %s\nkey Home\nkey Shift+End\ntype %s\npress %s\n' "$1" "$2" "$3"; }
show_case() { typed_into cStringS "$1" "suche Nr."; }

# The rows: name | case deleted | case shown after leaving | what the leaving plays, "/" between
# lines (OPEN: lines played on the case before it is deleted on the other desk, after the deletion
# on this one, and before the leaving) | "typed" when something is typed into the deleted case
# and not left before it is left.
LEAVE_ROWS=(
  "Letzte Aufträge|200001|800001|pick Letzte30 1|"
  "suche Nr.|200002|200003|$(show_case 200003 | paste -sd/)|"
  "Feld|200004|200005|focus plz_ort/$(typed_into cStringF Ort200005 Feld | paste -sd/)/key Enter|"
  "Verstorbene|200006|200007|$(typed_into cStringF Name200007 Verstorbene | paste -sd/)/key Enter|"
  "Auftraggeber|200008|200009|$(typed_into cStringF Kunde200009 Auftraggeber | paste -sd/)/key Enter|"
  "Straße|200010|200011|$(typed_into cStringF 'Gasse 200011' Straße | paste -sd/)/key Enter|"
  "Neu|200012|300001|$(typed_into cStringN 300001 Neu | paste -sd/)|"
  "Kopieren auf einen belegten Auftrag|200013|200014|$(typed_into cStringK 200014 Kopieren | paste -sd/)|"
  "Kopieren auf eine neue Nr.|200015|200016|$(typed_into cStringK 300002 Kopieren | paste -sd/)/dump/$(show_case 200016 | paste -sd/)|"
  "< zurück|200018|200017|press < zurück|"
  "> vor|200019|200020|press > vor|"
  "Blockanfang (Shift+PgUp)|500002|500001|key Shift+PgUp|"
  "Blockende (Shift+PgDn)|600001|600002|key Shift+PgDn|"
  "Anfang (Ctrl+PgUp)|200021|100001|key Ctrl+PgUp|"
  "Ende (Ctrl+PgDn)|200022|999001|key Ctrl+PgDn|"
  "Ehe-Partner mit Esc geschlossen|200023|200024|OPEN key Alt+P/key Esc/$(show_case 200024 | paste -sd/)|"
  "Ehe-Partner mit dem Schließfeld geschlossen|200025|200026|OPEN key Alt+P/close/$(show_case 200026 | paste -sd/)|"
  "Getipptes, dann > vor|200027|200028|focus vorname/type Nachher/press > vor|typed"
  "Getipptes im Ehe-Partner, dann Esc|200029|200030|OPEN key Alt+P/focus eh_vname/type Nachher/key Esc/$(show_case 200030 | paste -sd/)|typed"
  "Getipptes, dann Klick in PLZ/Ort und Feld|200032|200033|focus vorname/type Nachher/focus plz_ort/$(typed_into cStringF Ort200033 Feld | paste -sd/)/key Enter|typed"
)

# row_field ROW N: field N (1-5) of a row.
row_field() { cut -d'|' -f"$2" <<<"$1"; }
# row_open ROW / row_leave ROW: the row's lines before and after the deletion, one a line.
row_open() { local l; l="$(row_field "$1" 4)"; [[ $l == OPEN* ]] && sed 's|^OPEN ||; s|/.*||' <<<"$l" || true; }
row_leave() {
  local l; l="$(row_field "$1" 4)"
  [[ $l == OPEN* ]] && l="${l#*/}"
  tr '/' '\n' <<<"$l"
}
# The lines after the leaving: the case shown, a field typed into it and left.
row_after() { printf 'dump\nfocus vorname\ntype Weg%s\nkey Tab\n' "$1"; }

# check_rows DESK: judges the output of the play (OUT) row by row. A row's part of it runs from
# the dump before it to its own last dump. On the other desk (DESK "there") typing left in the
# deleted case is dropped with one box; nothing else the leaving does shows a box but the question
# of "Löschen".
check_rows() {
  local desk=$1 i row name victim target dumps=0 first boxes want errors=() d
  d="$(dump best)"
  # Chunk k: dump k and what was printed after it, up to the next dump (chunk 0: before the first).
  local -a chunk
  mapfile -t chunk < <(awk '/^@dialog / { print buf; buf = "" } { buf = buf $0 "\\n" } END { print buf }' <<<"$OUT")
  for i in "${!LEAVE_ROWS[@]}"; do
    row="${LEAVE_ROWS[$i]}"; name="$(row_field "$row" 1)"; victim="$(row_field "$row" 2)"; target="$(row_field "$row" 3)"
    first=$dumps
    dumps=$((dumps + 1 + $(row_leave "$row" | grep -cx dump || true)))
    boxes="$(printf '%s' "${chunk[@]:first:dumps-first}" | grep -o '@box [^\\]*' | grep -v 'löschen? |' || true)"
    want=0; [ "$desk" = there ] && [ "$(row_field "$row" 5)" = typed ] && want=1
    if ! grep -qF "auftrnr=$target\\n" <<<"${chunk[dumps]:-}"; then
      errors+=("$name: not on $target after leaving $victim")
    elif ! grep -qE "^[0-9]+ +\| *$target\|[^|]*\|Weg$i *\|" <<<"$d"; then
      errors+=("$name: Weg$i typed into $target not stored")
    fi
    if [ "$(grep -c . <<<"$boxes")" -ne "$want" ] || { [ "$want" = 1 ] && ! grep -qF "Auftrag $victim wurde gelöscht." <<<"$boxes"; }; then
      errors+=("$name: boxes on the way out: ${boxes:-none}")
    fi
  done
  for row in "${LEAVE_ROWS[@]}"; do
    victim="$(row_field "$row" 2)"
    grep -qE "^[0-9]+ \*\| *$victim\|" <<<"$d" || errors+=("$victim was not deleted")
  done
  ! grep -q "Nachher" <<<"$d" || errors+=("typing in a deleted case was stored: $(grep Nachher <<<"$d")")
  ! grep -qE "^[0-9]+ +\| *300002\|" <<<"$d" || errors+=("the deleted case was copied to 300002")
  grep -qF "@notice Auftrag 200015 gelöscht: nicht kopiert." <<<"$OUT" ||
    errors+=("Kopieren of the deleted case did not say why nothing was copied")
  [ "${#errors[@]}" -eq 0 ] || { printf '%s\n' "${errors[@]}"; fail "${#errors[@]} ways out failed ($desk)"; }
}
