# Sourced by the insurance_*.sh scripts after new_installation: the fixture case and addresses the
# audit reproductions start from (not the behaviour under test). Order 123 "Herr Max Mustermann",
# client "Frau Erika Mustermann" ("Ehefrau"), invoice sum 5,000.00; the insurers ALL, HUK and KRK
# (group "K").
insurance_fixture() { insurance_addresses; insurance_case; }

insurance_addresses() {
  "$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "vers", , .F.)' 'OrdListAdd("xverskz")' \
    'DbAppend()' 'FieldPut(1, "ALL")' 'FieldPut(2, "Allianz Versicherung")' 'FieldPut(4, "Königstraße 1")' \
    'FieldPut(5, "80331 München")' \
    'DbAppend()' 'FieldPut(1, "HUK")' 'FieldPut(2, "HUK-COBURG")' 'FieldPut(5, "96444 Coburg")' \
    'DbAppend()' 'FieldPut(1, "KRK")' 'FieldPut(2, "AOK Krankenkasse")' 'FieldPut(5, "10115 Berlin")' \
    'FieldPut(FieldPos("gruppe"), "K")' 'DbCloseArea()' >/dev/null
}

insurance_case() {
  "$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "best", , .F.)' 'OrdListAdd("xauftrnr")' 'DbAppend()' 'FieldPut(FieldPos("auftrnr"), 123)' \
    'FieldPut(FieldPos("anrede"), "Herr")' 'FieldPut(FieldPos("vorname"), "Max")' \
    'FieldPut(FieldPos("name"), "Mustermann")' 'FieldPut(FieldPos("strasse"), "Lindenweg 3")' \
    'FieldPut(FieldPos("plz_ort"), "12345 Velmingen")' 'FieldPut(FieldPos("ansp_anr"), "Frau")' \
    'FieldPut(FieldPos("ansp_vname"), "Erika")' 'FieldPut(FieldPos("ansp_name"), "Mustermann")' \
    'FieldPut(FieldPos("ansp_bez"), "Ehefrau")' 'FieldPut(FieldPos("rechsumeu"), 5000)' \
    'FieldPut(FieldPos("rechsum"), 9779.15)' 'DbCloseArea()' >/dev/null
}

# Two policies of order 123 in vv: row 1 KRK (AOK Krankenkasse), row 2 HUK.
insurance_policies() {
  "$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "vv", , .F.)' 'OrdListAdd("xvvauf")' \
    'DbAppend()' 'FieldPut(FieldPos("auftrnr"), 123)' 'FieldPut(FieldPos("bb"), "1")' \
    'FieldPut(FieldPos("verskz"), "KRK")' 'FieldPut(FieldPos("name1"), "AOK Krankenkasse")' \
    'FieldPut(FieldPos("plz_ort"), "10115 Berlin")' \
    'DbAppend()' 'FieldPut(FieldPos("auftrnr"), 123)' 'FieldPut(FieldPos("bb"), "2")' \
    'FieldPut(FieldPos("verskz"), "HUK")' 'FieldPut(FieldPos("name1"), "HUK-COBURG")' \
    'FieldPut(FieldPos("plz_ort"), "96444 Coburg")' 'DbCloseArea()' >/dev/null
}

# choose_textprog PROGRAM: the text program typed into the settings dialog (Formulare → Parameter)
# as a user chooses it there; OUT and RC as play leaves them. AFTER: lines played after the close
# (a message window shown then).
choose_textprog() {
  play <<P
press Formulare
press Parameter
focus TEXTPROG
key Home
key Shift+End
type $1
close
${AFTER:-}
key Esc
P
}

# A stand-in text program chosen in the settings dialog, which records the file it was started with
# ($TP.args).
insurance_textprog() {
  TP="$E2E_TMP/textprog.sh"
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "%s.args"\n' "$TP" >"$TP"
  chmod +x "$TP"
  choose_textprog "$TP"
  expect_rc 0
}

# letter_of_textprog: the file the stand-in was started with, once it has been (up to 5 s).
letter_of_textprog() {
  local i
  for i in $(seq 1 50); do [ -s "$TP.args" ] && break; sleep 0.1; done
  cat "$TP.args" 2>/dev/null || true
}

# expect_policies N: vv holds exactly N records of order 123.
expect_policies() {
  local vv; vv="$(dump vv)"
  [ "$(grep -cE '^[0-9]+ *\| *123\|' <<<"$vv")" -eq "$1" ] || { OUT="$vv"; fail "vv does not hold exactly $1 policies"; }
}
# expect_policy BB KEY NAME: vv holds the row numbered BB with that insurer key and name.
expect_policy() {
  local vv; vv="$(dump vv)"
  grep -qE "\| *$1 *\| *$2 *\| *$3" <<<"$vv" || { OUT="$vv"; fail "no policy row $1 $2 $3"; }
}
