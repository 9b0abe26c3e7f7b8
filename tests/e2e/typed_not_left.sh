# Every window with entries, left every way while a value is still being typed into one entry or
# cell (no Tab, no Enter): F10, Esc answered "Ja" (Esc alone where the window asks nothing), its
# "OK" or save button, the close button. What was typed is stored as if the entry had been left;
# Esc answered "Nein" drops it. One row a window and way out; each row types a value of its own.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/insurance_fixture.bash"
new_installation
insurance_fixture
insurance_policies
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

# The settings ("Formulare", "Parameter").
reach_einstellungen() { printf '%s\n' "press Formulare" "press Parameter" "focus TEXTPROG" "key Ctrl+Y" "type $1"; }
stored_einstellungen() { dump mwstdat | grep -qE "\|$1"; }
after_einstellungen() { printf '%s\n' "key Esc"; }

# WINDOW|WAY[|0]: WAY is the lines that leave the window after the typing; 0: the value must not be
# stored (a way out that discards).
n=0
fails=()
while IFS='|' read -r window way keep; do
  [ -n "$window" ] || continue
  n=$((n + 1))
  v="Probe$((10 + n))"
  after=""
  declare -F "after_$window" >/dev/null && after="$("after_$window")"
  ends="ends_$window"
  [ -n "${!ends:-}" ] || after="$after"$'\nanswer Yes\nkey F10'
  play <<P
$("reach_$window" "$v")
$(printf '%b' "$way")
$after
P
  if [ "$RC" -ne 0 ]; then
    fails+=("$window, then '$way': exit code $RC")
  elif [ "${keep:-1}" = 1 ] && ! "stored_$window" "$v"; then
    fails+=("$window, then '$way': '$v' not stored")
  elif [ "${keep:-1}" = 0 ] && "stored_$window" "$v"; then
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
einstellungen|close
T
((${#fails[@]} == 0)) || { OUT="$(printf '%s\n' "${fails[@]}")"; fail "${#fails[@]} ways out dropped the typing"; }
pass
