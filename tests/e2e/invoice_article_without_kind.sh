# An article stored without its kind ("Art (1/2)" left empty) and then priced into an invoice: the
# line is shown and counted, so F10 stores it (as an own service), never drops it without a word.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
new_installation
seed_case 4711 Mustermann
play <<'P'
key Alt+R
press Artikel/Leistungen
press Neu
focus art_lei
type 101
focus bez
type Urne Holz
focus &v_p_s
type 300
key Tab
key F10
key F10
answer Yes
P
expect_rc 0
[ -n "$("$RTCLI" dump --data "$DATA" art | grep -E '^[0-9]+ .*Urne Holz')" ] || fail "the article was not stored"
play <<'P'
focus cStringN
type 4711
key Enter
key Alt+R
answer No
press Rechnung erstellen
type 101
key Tab
key F10
P
expect_rc 0
lines="$("$RTCLI" dump --data "$DATA" auftr | grep -E '^[0-9]+ ' | grep -F 'Urne Holz' || true)"
[ "$(grep -c . <<<"$lines")" = 1 ] || { OUT="$("$RTCLI" dump --data "$DATA" auftr)"; fail "the invoice line of article 101 was not stored once"; }
pass
