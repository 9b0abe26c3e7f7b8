# "Neu" in the articles, the insurers' address book, the appointments and the sheet directory of
# form management writes nothing until the user stores the record: the program killed from outside at each point after "Neu" and the typing
# leaves the table as before, killed after F10 (or Esc) it leaves the whole record. The next start
# comes at once; the user types the record again and stores it: the table holds it once, with no
# blank or half record beside it, and its number was free for it. The same for the windows that
# edit a work copy and replace or write the user's table only at their save (the series, the cash
# book's standard texts, the policies, the description editor): nothing of the copy reaches the
# table by a kill. A write error at any file operation of the store is told, the window keeps the
# typing, and the user's next store writes the record once.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
BEFORE="$E2E_TMP/before"
cp -a "$INST" "$BEFORE"

rows() { dump "$1" | grep -E '^[0-9]+ +\|' | grep -vE '^[0-9]+ +\*' || true; }
# The rows of the table that the installation did not hold.
added() { comm -13 <(cd "$BEFORE" && DATA="$BEFORE/daten/" rows "$1" | sort) <(rows "$1" | sort); }

# kill_rounds NAME TABLE WHOLE STORED_AT < SCRIPT: SCRIPT's lines "@" are the points of the kill
# (the one at STORED_AT, counted from 1, and those after it come after the store). For each point:
# a fresh copy, the script played to that point and the program killed; the table then holds no
# record it did not hold before the store and exactly one more, matching WHOLE (an extended regular
# expression), after it. Then the script is played to its end: one more record matching WHOLE,
# nothing else.
kill_rounds() {
  local name=$1 table=$2 whole=$3 storedAt=$4 script points k got
  script="$(cat)"
  points=$(grep -c '^@$' <<<"$script")
  for ((k = 1; k <= points; k++)); do
    rm -rf "$INST"; cp -a "$BEFORE" "$INST"
    bg_play K < <(awk -v k="$k" -v sig="$SIG/$name$k" '/^@$/ { if (++n == k) { print "wait " sig; exit } next } { print }' <<<"$script")
    kill_held K "$name$k"
    got="$(added "$table")"
    if ((k < storedAt)); then
      [ -z "$got" ] || { OUT="$got"; fail "$name, killed at point $k (before the store): $table holds a new record"; }
    else
      [ "$(grep -c . <<<"$got")" -eq 1 ] && grep -qE "$whole" <<<"$got" \
        || { OUT="$got"; fail "$name, killed at point $k (after the store): $table does not hold the whole record once"; }
      continue
    fi
    play < <(grep -v '^@$' <<<"$script")
    expect_rc 0
    [ "$(grep -c "^@box" <<<"$OUT")" -eq "$(grep -c "^answer " <<<"$script")" ] \
      || fail "$name, after the kill at point $k: a box on the next run"
    got="$(added "$table")"
    [ "$(grep -c . <<<"$got")" -eq 1 ] && grep -qE "$whole" <<<"$got" \
      || { OUT="$got"; fail "$name, killed at point $k, then typed again: $table does not hold the whole record once"; }
  done
  echo "$name: $points kills"
}

# fault_rounds NAME TABLE WHOLE WORD < SCRIPT: SCRIPT's line "@store KEY" is the user's store of
# the new record (played as "KEY"); the lines after it are the user's next steps, which store again
# where the first store failed and only close the windows where it did not. Counted once with room,
# then played with a write error at each file operation of the store: where the store failed the
# user is told (WORD, an extended regular expression on the output) by the name of the table, never
# of a work file; and the table then holds one more record, matching WHOLE, and nothing else new.
fault_rounds() {
  local name=$1 table=$2 whole=$3 word=$4 script at from to n f met=0 told=0 got ops="$E2E_TMP/ops"
  script="$(cat)"
  at=$(grep -n '^@store ' <<<"$script" | cut -d: -f1)
  script="$(sed 's/^@store //' <<<"$script")"
  rm -rf "$INST" "$ops"; cp -a "$BEFORE" "$INST"
  SORVANTA_COUNT_WRITES="$ops" play <<<"$script"
  expect_rc 0
  from=$(awk -v l="$at" '$2 == "play" && $3 == l { print $1; exit }' "$ops")
  to=$(awk -v l="$at" '$2 == "play" && $3 > l { print $1; exit }' "$ops")
  [ -n "$from" ] && [ -n "$to" ] && [ "$to" -gt "$from" ] || fail "$name: the store writes nothing ($from..$to)"
  for ((n = from + 1; n <= to; n++)); do
    rm -rf "$INST" "$ops"; cp -a "$BEFORE" "$INST"
    SORVANTA_COUNT_WRITES="$ops" SORVANTA_WRITE_ERROR_ONCE_AT=$n play <<<"$script"
    f="$(awk '$2 == "fault" { print $1; exit }' "$ops")"
    # A fault that found no write in the store fell elsewhere: not this table's row.
    [ -n "$f" ] && [ "$f" -le "$to" ] || continue
    met=$((met + 1))
    [ "$RC" -eq 0 ] || fail "$name, write error at $f of the store ($from..$to): exit code $RC"
    # Past the point where the store is complete nothing need be told; a word names the table.
    ! grep -E "^@(box|label)" <<<"$OUT" | grep -qE "se8|s_temp|v_[0-9]|svtmp|svjrn" \
      || fail "$name, write error at $f: the word names a work file, not the user's table"
    grep -qE "$word" <<<"$OUT" && told=$((told + 1))
    got="$(added "$table")"
    [ "$(grep -c . <<<"$got")" -eq 1 ] && grep -qE "$whole" <<<"$got" \
      || { OUT="$got"; fail "$name, write error at $f, then stored again: $table does not hold the whole record once"; }
  done
  [ "$met" -gt 0 ] && [ "$told" -gt 0 ] || fail "$name: no write error met the store and was told"
  echo "$name: $met write errors, $told told"
}

kill_rounds article art '^1 +\|100 +\|Sarg Eiche +\|Eichensarg massiv .*1500\.00' 5 <<'P'
key Alt+R
press Artikel/Leistungen
press Neu
@
type 100
key Tab
@
type Sarg Eiche
key Tab
type Eichensarg massiv
key Tab
@
type 1
key Tab
key Tab
key Tab
type 1500
key Tab
@
key F10
@
P

kill_rounds address vers '^1 +\|HUK +\|HUK-COBURG .*96444 Coburg' 4 <<'P'
key Alt+G
press Adressbuch
press Neu
@
focus verskz
type HUK
focus name1
type HUK-COBURG
@
focus plz_ort
type 96444 Coburg
@
key F10
@
P

kill_rounds appointment term '^1 +\|20240315\|Besprechung Meier' 4 <<'P'
press Termine
press Neu
@
type 15032024
key Tab
@
type Besprechung Meier
@
key Esc
@
P

kill_rounds sheet bl_dir '\|bl_yy +\|' 3 <<'P'
press Formulare
press Neu
@
focus NAME
type bl_yy
key Tab
@
key F10
@
P

kill_rounds series serie '^1 +\| 4\|400 +\|Blumen .*\| +45\.00\|' 4 <<'P'
key Alt+R
press Artikel-Serien
press Neu
@
type 4
key Tab
type 400
key Tab
@
type Blumen
key Tab
key Tab
type 45
key Tab
@
key F10
@
P

fault_rounds series serie '^1 +\| 4\|400 +\|Blumen .*\| +45\.00\|' 'serie\.dbf' <<'P'
key Alt+R
press Artikel-Serien
press Neu
type 4
key Tab
type 400
key Tab
type Blumen
key Tab
key Tab
type 45
key Tab
@store key F10
maybe OK serie.dbf
maybe OK ist gespeichert
key F10
maybe Yes sofort beenden
P

kill_rounds sheet_row s_art '\| +50\|.*\|Hallo +\|s_art' 4 <<'P'
press Formulare
press Masken
press Bearbeiten
press Neu
@
focus FIELD_POS
type 50
focus FIELD_TYPE
type S
@
focus TEXT
type Hallo
@
key F10
@
P

fault_rounds sheet_row s_art '\| +50\|.*\|Hallo +\|s_art' 's_art\.dbf' <<'P'
press Formulare
press Masken
press Bearbeiten
press Neu
focus FIELD_POS
type 50
focus FIELD_TYPE
type S
focus TEXT
type Hallo
@store key F10
maybe Abbrechen s_art.dbf
dump
uncover Eingabe/Änderung*
key F10
key Esc
maybe Yes sofort beenden
P

# "Neu" and the window left at once (F10, Esc) stores nothing; nor does a new article typed and
# then deleted ("Löschen").
rm -rf "$INST"; cp -a "$BEFORE" "$INST"
play <<'P'
key Alt+R
press Artikel/Leistungen
press Neu
key F10
key Alt+R
press Artikel/Leistungen
press Neu
key Esc
key Alt+R
press Artikel/Leistungen
press Neu
type 100
key Tab
type Sarg Eiche
key Tab
answer Yes
press Löschen
key F10
P
expect_rc 0
[ -z "$(added art)" ] || { OUT="$(added art)"; fail "an untouched or deleted new article was stored"; }
play <<'P'
key Alt+R
press Artikel-Serien
press Neu
key F10
P
expect_rc 0
[ -z "$(added serie)" ] || { OUT="$(added serie)"; fail "an untouched new line of the series was stored"; }

# A case for the policies, and the standard texts saved once as they are (their save writes the
# installation's blank amounts as 0.00): fixtures, not the behaviour under test.
rm -rf "$INST"; cp -a "$BEFORE" "$INST"
OUT="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "best", , .F.)' 'OrdListAdd("xauftrnr")' 'DbAppend()' \
  'FieldPut(FieldPos("auftrnr"), 123)' 'FieldPut(FieldPos("name"), "Muster")' 'DbCloseArea()' 2>&1)" \
  || fail "seeding the case"
play <<'P'
press Kasse
press Standardtexte
key F10
P
expect_rc 0
rm -rf "$BEFORE"; cp -a "$INST" "$BEFORE"

kill_rounds text kbtext '^2 +\|40 +\|Porto .*\| +3\.00\|$' 4 <<'P'
press Kasse
press Standardtexte
press Neu
@
type 40
key Tab
type Porto
@
key Tab
key Tab
type 3
key Tab
@
key F10
@
P

fault_rounds text kbtext '^2 +\|40 +\|Porto .*\| +3\.00\|$' 'kbtext\.dbf|Standardtexte wurden nicht gespeichert' <<'P'
press Kasse
press Standardtexte
press Neu
type 40
key Tab
type Porto
key Tab
key Tab
type 3
key Tab
@store key F10
maybe Abbrechen kbtext.dbf
dump
key Enter
key F10
maybe Yes sofort beenden
P

kill_rounds policy vv '^1 +\| +123\|.*\|KRK +\|AOK Krankenkasse .*\| +100\.00\|' 4 <<'P'
key Alt+G
press Policen
press Neu
@
type KRK
focus name1
type AOK Krankenkasse
@
focus &b_b_g
type 100
key Tab
@
key Esc
answer Yes
@
P
# A policy appended by a save that failed goes with the save: the next store appends it as the
# first record again.
fault_rounds policy vv '^1 +\| +123\|.*\|KRK +\|AOK Krankenkasse .*\| +100\.00\|' 'kann nicht geschrieben werden' <<'P'
key Alt+G
press Policen
press Neu
type KRK
focus name1
type AOK Krankenkasse
focus &b_b_g
type 100
key Tab
@store key F10
maybe OK Policen wurden nicht gespeichert
key F10
maybe Yes sofort beenden
P
pass
