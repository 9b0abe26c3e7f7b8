# Several programs storing records with notes into one shared table at once: each open judges the
# memo file whole (a note stored by another while the records were read lies inside the file), and
# every record each program was told stored is in the table.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
D="$E2E_TMP/d"
mkdir -p "$D"
"$RTCLI" eval --data "$D" "DbCreate('t', {{'NR','N',6,0},{'NOTIZ','M',10,0}})" >/dev/null || fail "creating the table"
for w in 1 2 3 4; do
  (
    for i in $(seq 150); do
      nr=$((w * 1000 + i))
      if o="$("$RTCLI" eval --data "$D" "DbUseArea(.T.,,'t',,.T.)" "DbAppend()" "FieldPut(1, $nr)" \
        "FieldPut(2, Replicate('Notiz $nr ', 1 + $i % 90))" "DbCommit()" "DbUnlock()" "DbCloseArea()" 2>&1)"; then
        echo "$nr" >>"$E2E_TMP/stored.$w"
      else
        echo "$nr: $o" >>"$E2E_TMP/failed"
      fi
    done
  ) &
done
wait
[ ! -s "$E2E_TMP/failed" ] || fail "stores refused: $(head -3 "$E2E_TMP/failed")"
stored="$(cat "$E2E_TMP"/stored.* | sort -n)"
intable="$("$RTCLI" eval --data "$D" "DbUseArea(.T.,,'t',,.F.)" "nL := {}" "DbEval({|| AAdd(nL, LTrim(Str(NR)))})" \
  "nL" 2>&1 | tr -cs '0-9' '\n' | sed '/^$/d' | sort -n | uniq)"
missing="$(comm -23 <(echo "$stored") <(echo "$intable") | head -5)"
[ -z "$missing" ] || fail "stored, but not in the table: $missing"
[ "$(wc -l <<<"$stored")" -eq 600 ] || fail "not every store was made"
pass
