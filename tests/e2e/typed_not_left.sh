# Every window with entries, left every way while a value is still being typed into one entry or
# cell (no Tab, no Enter): F10, Esc answered "Ja" (Esc alone where the window asks nothing), its
# "OK" or save button, the close button. What was typed is stored as if the entry had been left;
# Esc answered "Nein" drops it. One row a window and way out; each row types a value of its own.
# Then the keys that print without a button: the sheet shows what was typed.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/insurance_fixture.bash"
source "$(dirname "$0")/invoice.lib"
new_installation
insurance_fixture
insurance_policies
# Order 123's two cash advances (for the batch and the invoice) and an article.
advance() { echo "DbAppend(), FieldPut(FieldPos('auftrnr'),123), FieldPut(FieldPos('kennz'),'2'), FieldPut(FieldPos('zeile'),'$1'), FieldPut(FieldPos('rn'),' '), FieldPut(FieldPos('zugr_z_st'),'BAR'), FieldPut(FieldPos('bezeich'),'$2'), FieldPut(FieldPos('betrageu'),$3), FieldPut(FieldPos('neu'),'ka')"; }
OUT="$("$SVCLI" eval --home "$INST" "auftr->($(advance ' 1' Porto 10), $(advance ' 2' Kopien 5), DbCommit(), DbUnlock())" \
  "art->($(art 100 'Sarg Eiche' 1 1500), DbCommit(), DbUnlock())" 2>&1)" || fail "seeding the cash advances"
M=$(date +%m.%Y)

# ---- the windows: reach_W V types V into an entry of W and leaves it open; stored_W V answers
# whether V is stored; after_W closes what stays open once W is gone.
reach_termine() { printf '%s\n' "press Termine" "press Neu" "type 01022025" "key Tab" "type $1"; }
stored_termine() { dump term | grep -qE "\|$1 *\|"; }

reach_texte_text() { printf '%s\n' "press Kasse" "press Standardtexte" "press Neu" "type ${1: -2}" "key Tab" "type $1"; }
stored_texte_text() { dump kbtext | grep -qE "\|$1 +\|"; }
after_texte_text() { printf '%s\n' "answer No" "key Esc"; }
# The amount of a text typed with its number and text, the amount's cell left open.
reach_texte_betrag() {
  printf '%s\n' "press Kasse" "press Standardtexte" "press Neu" "type ${1: -2}" "key Tab" "type T$1" "key Tab" \
    "type ${1: -2}"
}
stored_texte_betrag() { dump kbtext | grep -qE "\|T$1 +\|.*\| +${1: -2}\.00\|"; }
after_texte_betrag() { after_texte_text; }

reach_kasse() { printf '%s\n' "press Kasse" "key Enter" "type 03.$M" "key Enter" "key Enter" "key Enter" "key Enter" "type $1"; }
stored_kasse() { dump kbbuch | grep -qE "\|$1 +\|"; }

reach_serie() {
  printf '%s\n' "key Alt+R" "press Artikel-Serien" "press Neu" "type ${1: -2}" "key Tab" "type 400" "key Tab" "type $1"
}
stored_serie() { dump serie | grep -qE "\|$1 +\|"; }

reach_artikel() {
  printf '%s\n' "key Alt+R" "press Artikel/Leistungen" "press Neu" "type 9${1: -2}" "key Tab" "type $1"
}
stored_artikel() { dump art | grep -qE "\|$1 +\|"; }

reach_adressbuch() {
  printf '%s\n' "key Alt+G" "press Adressbuch" "press Neu" "focus verskz" "type X${1: -2}" "focus name1" "type $1"
}
stored_adressbuch() { dump vers | grep -qE "\|$1 +\|"; }

reach_policen() { printf '%s\n' "key Alt+G" "press Policen" "focus name2" "key Ctrl+Y" "type $1"; }
stored_policen() { dump vv | grep -qE "\|$1 +\|"; }

reach_beschreibung() { printf '%s\n' "press Formulare" "press Masken" "press Bearbeiten" "focus TEXT" "key Ctrl+Y" "type $1"; }
stored_beschreibung() { "$SVCLI" rows "$DATA" s_art | grep -qP "\t$1\t"; }
after_beschreibung() { printf '%s\n' "close"; }

# The case window (order 123): its way out ends the program.
reach_fall() { printf '%s\n' "focus vorname" "key Ctrl+Y" "type $1"; }
stored_fall() { dump best | grep -qE "\|$1 +\|"; }
ends_fall=1

# The spouse dialog (Alt+P): its first name.
reach_ehe() { printf '%s\n' "key Alt+P" "focus eh_vname" "key Ctrl+Y" "type $1"; }
stored_ehe() { dump best | grep -qE "\|$1 +\|"; }

# The client, on the case window's page "Auftraggeber" (Alt+A): its name. The case window's way out
# ends the program.
reach_auftraggeber() { printf '%s\n' "key Alt+A" "focus ansp_name" "key Ctrl+Y" "type $1"; }
stored_auftraggeber() { stored_fall "$1"; }
ends_auftraggeber=1

# The order control ("Auftragskontrolle"): the client's telephone, its one editable entry.
reach_kontrolle() { printf '%s\n' "key Alt+R" "press Auftragskontrolle" "focus ansp_telp" "key Ctrl+Y" "type $1"; }
stored_kontrolle() { stored_fall "$1"; }

# The settings ("Formulare", "Parameter").
reach_einstellungen() { printf '%s\n' "press Formulare" "press Parameter" "focus TEXTPROG" "key Ctrl+Y" "type $1"; }
stored_einstellungen() { dump mwstdat | grep -qE "\|$1"; }
after_einstellungen() { printf '%s\n' "key Esc"; }

# The settings opened over form management, left by F10: form management stays.
after_einstellungen_f10() { printf '%s\n' "key Esc"; }

# Form management's invoice-number spin: year digit, month, two digits of its own.
value_spin() { echo "$(date +%y%m | cut -c2-)$(($1 % 50 + 50))"; }
reach_spin() { printf '%s\n' "press Formulare" "focus nRNr" "key Home" "key Shift+End" "type $1"; }
stored_spin() { dump mwstdat | grep -qE "\|$1\|"; }

# The batch: Porto's amount typed over, its cell still open; "Aufträge übernehmen" writes it into
# the order. (Leaving the batch writes nothing; Esc in an open cell undoes the cell.)
value_stapel() { echo "$((20 + $1))"; }
reach_stapel() { printf '%s\n' "key Alt+R" "press Stapel Barvorlagen" "key Right" "key Right" "type $1"; }
stored_stapel() { dump auftr | grep -qE "\|Porto +\|.*\| +$1\.00\|"; }
# Its booking date typed and not left, then "Kasse Summe": the cash book's booking has that date.
value_stapel_datum() { date +%Y%m01; }
reach_stapel_datum() { printf '%s\n' "key Alt+R" "press Stapel Barvorlagen" "focus dDatum" "type 01$(date +%m%Y)"; }
stored_stapel_datum() { dump kbbuch | grep -qE "\|$1\|.*Barvorlage Mustermann"; }

# The invoice: the first line's text typed over, its cell still open. (Esc in an open cell undoes
# the cell; the window's question comes with the next Esc.)
reach_rechnung() { printf '%s\n' "key Alt+R" "press Rechnung erstellen" "key Right" "type $1"; }
stored_rechnung() { dump auftr | grep -qE "\|$1"; }

# WINDOW|WAY[|0]: WAY is the lines that leave the window after the typing; 0: the value must not be
# stored (a way out that discards).
n=0
fails=()
while IFS='|' read -r window way keep; do
  [ -n "$window" ] || continue
  n=$((n + 1))
  v="Probe$((10 + n))"
  declare -F "value_$window" >/dev/null && v="$("value_$window" "$n")"
  after=""
  declare -F "after_$window" >/dev/null && after="$("after_$window")"
  ends="ends_$window"
  [ -n "${!ends:-}" ] || after="$after"$'\nanswer Yes\nkey F10'
  play <<P
$("reach_${window%_f10}" "$v")
$(printf '%b' "$way")
$after
P
  if [ "$RC" -ne 0 ]; then
    fails+=("$window, then '$way': exit code $RC")
  elif [ "${keep:-1}" = 1 ] && ! "stored_${window%_f10}" "$v"; then
    fails+=("$window, then '$way': '$v' not stored")
  elif [ "${keep:-1}" = 0 ] && "stored_${window%_f10}" "$v"; then
    fails+=("$window, then '$way': '$v' stored")
  fi
done <<'T'
termine|key F10
termine|key Esc
termine|press OK
termine|close
texte_text|key F10
texte_text|answer Yes\nkey Esc
texte_text|press OK
texte_text|close
texte_text|answer No\nkey Esc|0
texte_betrag|key F10
texte_betrag|answer Yes\nkey Esc
texte_betrag|press OK
texte_betrag|close
kasse|key F10
kasse|close
serie|key F10
serie|answer Yes\nkey Esc
serie|close
serie|answer No\nkey Esc|0
artikel|key F10
artikel|key Esc
artikel|close
adressbuch|key F10
adressbuch|key Esc
adressbuch|close
policen|key F10
policen|answer Yes\nkey Esc
policen|press OK
policen|close
policen|answer No\nkey Esc|0
beschreibung|key F10
beschreibung|close
fall|answer Yes\nkey F10
fall|answer Yes\nclose
ehe|key F10
ehe|key Esc
ehe|key PgDn
ehe|press OK
ehe|close
ehe|answer Yes\npress Als Auftraggeber\nclose
auftraggeber|answer Yes\nkey F10
auftraggeber|answer Yes\nclose
auftraggeber|key Alt+P\nclose\nanswer Yes\nkey F10
auftraggeber|key Alt+V\nanswer Yes\nkey F10
auftraggeber|key Alt+U\nanswer Yes\nkey F10
kontrolle|key F10
kontrolle|answer Yes\nclose
kontrolle|answer Yes\nkey Esc
kontrolle|answer No\nkey Esc|0
einstellungen|close
einstellungen_f10|key F10
spin|key F10
spin|key Esc
spin|press OK
spin|close
stapel|press Aufträge übernehmen\nclose
stapel_datum|press Kasse Summe\nclose
rechnung|key F10
rechnung|close
T

# WINDOW|KEY|PATTERN: the value typed into the window's entry and not left, then KEY, which shows
# the sheet, printed from the preview into a PDF: it holds PATTERN (VALUE stands for the value).
reach_policen_betrag() { printf '%s\n' "key Alt+G" "press Policen" "focus &b_b_g" "key Ctrl+Y" "type $1"; }
after_policen_betrag() { printf '%s\n' "answer No" "key Esc"; }
while IFS='|' read -r window key pattern; do
  n=$((n + 1))
  v="$((300 + n))"
  pdf="$E2E_TMP/print$n.pdf"
  play <<P
$("reach_$window" "$v")
key $key
choose $pdf
key F10
answer OK
$("after_$window")
answer Yes
key F10
P
  if [ "$RC" -ne 0 ]; then
    fails+=("$window, then $key: exit code $RC")
  elif ! pdftotext -layout "$pdf" - 2>/dev/null | grep -qE "${pattern//VALUE/$v}"; then
    fails+=("$window, then $key: the sheet lacks ${pattern//VALUE/$v}")
  fi
done <<'T'
policen_betrag|Alt+G|Zahlbetrag: +VALUE,00
T
((${#fails[@]} == 0)) || { OUT="$(printf '%s\n' "${fails[@]}")"; fail "${#fails[@]} ways out dropped the typing"; }
pass
