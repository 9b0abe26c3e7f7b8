# A row added by a window outside its save (the cash book's Enter in the last cell of its last row,
# also after "Monat", and Ctrl+Ins, the standard texts' "Neu", the invoice's Enter in the last cell of
# its last line) and the cash book's opening, each met by a full disk or
# a write error at its file operations: the window stays with what was typed and says so, never
# with the error dialog; the user's next step (F10, the same button again) stores every typed item
# once, as with room on the disk; and "Kasse" opens again in the same program.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"
M=$(date +%m.%Y)

new_installation
cashbook_fixture
invoice_fixture  # Sarg Eiche 1500.00, Urne Kupfer 80.50, Kerze 12.00
BEFORE="$E2E_TMP/before"
cp -a "$INST" "$BEFORE"

state() {
  local t
  for t in kbbuch kbtext auftr best; do
    echo "== $t"; dump "$t" 2>&1 | grep -vE "^(Table|Records): |^[0-9]+ \*\|" | sed -E 's/^[0-9]+  \|/|/' || true
  done
}

# A booking typed into the open date cell: the date, four cells on, the text, the income left with
# Esc and the expense.
booking() { printf 'type %s\nkey Enter\nkey Enter\nkey Enter\nkey Enter\ntype %s\nkey Enter\nkey Esc\nkey Enter\ntype %s\n' "$1.$M" "$2" "$3"; }

# rows_table NAME HEAD STEP TAIL: HEAD played, then STEP (one line: the write that is faulted), then
# TAIL. Once with room, then with each kind of fault at each file operation of STEP.
rows_table() {
  local name=$1 head=$2 step=$3 tail=$4 script="$E2E_TMP/rows_$1.txt" ops="$E2E_TMP/rows_ops" want
  local line=3
  { echo "boxes 1"; echo "maybe No sofort beenden"; [ -z "$head" ] || echo "$head"; echo "$step"; echo "$tail"; } >"$script"
  [ -z "$head" ] || line=$(( $(wc -l <<<"$head") + 3 ))
  rm -rf "$INST" "$ops"; cp -a "$BEFORE" "$INST"
  SORVANTA_COUNT_WRITES="$ops" play <"$script"
  expect_rc 0
  ! grep -q " (any)$" <<<"$OUT" || fail "$name: a box with room on the disk"
  want="$(state)"
  local from to
  from=$(awk -v l="$line" '$2 == "play" && $3 == l { print $1; exit }' "$ops")
  to=$(awk -v l="$line" '$2 == "play" && $3 > l { print $1; exit }' "$ops")
  [ -n "$from" ] && [ -n "$to" ] && [ "$to" -gt "$from" ] || fail "$name: the step writes nothing ($from..$to)"
  local kind n fired met=0
  for kind in SORVANTA_FULL_DISK_ONCE_AT SORVANTA_WRITE_ERROR_ONCE_AT; do
    fired=""
    for ((n = from + 1; n <= to; n++)); do
      rm -rf "$INST" "$ops"; cp -a "$BEFORE" "$INST"
      export SORVANTA_COUNT_WRITES="$ops" "$kind=$n"
      play <"$script"
      unset SORVANTA_COUNT_WRITES "$kind"
      local at; at="$(awk '$2 == "fault" { print $1; exit }' "$ops")"
      [ -n "$at" ] && [ "$at" != "$fired" ] && [ "$at" -le "$to" ] || continue
      fired=$at met=$((met + 1))
      local where="$name, $kind at $at (the step: $from..$to)"
      [ "$RC" -eq 0 ] || fail "$where: exit code $RC"
      ! grep -q "^@box Fehler" <<<"$OUT" || fail "$where: the error dialog"
      # (A fault in the invoice's amount, written as its cell is left, is told by that step.)
      [ "$name" = opening ] || grep -qE "^@box (A C H T U N G ! \| Die (neue )?Zeile wurde nicht|Hinweis \| Die Eingabe in \"Betrag\" konnte nicht geschrieben werden: Die Tabelle r_004711\.dbf kann nicht geschrieben werden)" <<<"$OUT" \
        || fail "$where: nobody was told"
      expect_no_text "wird schon bearbeitet"
      [ -z "$(find "$INST" -name 'kasstemp.dbf' -o -name 'se8*')" ] || fail "$where: a work table was left"
      local got; got="$(state)"
      [ "$got" = "$want" ] || { OUT="$(diff <(echo "$want") <(echo "$got") || true)"; fail "$where: the tables are not as with room"; }
      "${name}_check" "$where"
    done
  done
  [ "$met" -gt 0 ] || fail "$name: no fault met the step"
  echo "$name: $met faults"
}

# The cash book opened at its last row, a first booking typed into it; and the close with the
# window opened again and shown.
FIRST_BOOKING="press Kasse
key Ctrl+PgUp
key Down
key Down
key Down
key Down
key Down
key Enter
$(booking 06 Kerzen 8,15)
key Enter"
AGAIN="dump
key F10
press Kasse
dump
key F10"

# Enter in the last cell of the last row after three bookings typed: the next row is added; F10.
# The window is there after the step, and the next "Kasse" opens it.
enter_check() {
  [ "$(grep -c '^@dialog K a s s e n b u c h$' <<<"$OUT")" -eq 2 ] || fail "$1: the window did not stay, or did not open again"
}
rows_table enter "$FIRST_BOOKING
$(booking 07 Laterne 12)
key Enter
key Esc
key Ctrl+PgDn
key Home
key Enter
$(booking 08 Schleife 20)" "key Enter" "$AGAIN"

# The same after "Monat" stored the bookings typed before and read the month again.
monat_check() { enter_check "$1"; }
rows_table monat "$FIRST_BOOKING
key Esc
press Monat
key Ctrl+PgDn
key Home
key Enter
$(booking 07 Laterne 12)" "key Enter" "$AGAIN"

# Ctrl+Ins in a row after a booking typed; F10.
ctrlins_check() { enter_check "$1"; }
rows_table ctrlins "$FIRST_BOOKING
$(booking 07 Laterne 12)
key Enter
key Esc
key Up" "key Ctrl+Ins" "$AGAIN"

# The cash book's opening (its work table filled with the month): the window does not open and
# says why; "Kasse" again opens it.
opening_check() {
  [ "$(grep -c '^@dialog K a s s e n b u c h$' <<<"$OUT")" -eq 1 ] || fail "$1: the second Kasse did not open"
}
rows_table opening "" "press Kasse" "key F10
press Kasse
dump
key F10"

# "Neu" in the standard texts after a text typed: pressed again, the next text goes into a row of
# its own; Kerzen keeps its amounts.
texts_check() { :; }
rows_table texts "press Kasse
press Standardtexte
press Neu
type 20
key Tab
type Kerzen
key Tab
type 15.50
key Tab
type 2.25
key Tab" "press Neu" "press Neu
type 30
key Tab
type Grabschmuck
key Tab
key F10
key F10"

# The invoice's Enter in the last cell (the amount 7 typed into the empty line at its end): the
# next line is added; F10 stores; "Rechnung erstellen" opens the invoice again.
invoice_check() {
  [ "$(grep -c '^@dialog Rechnung$' <<<"$OUT")" -eq 2 ] || fail "$1: the invoice did not stay, or did not open again"
}
rows_table invoice "key Alt+R
press Rechnung erstellen
key Ctrl+PgDn
key Right
key Right
key Right
key Right
type 7" "key Enter" "dump
key F10
answer Yes
press Rechnung erstellen
dump
key F10
key F10"
pass
