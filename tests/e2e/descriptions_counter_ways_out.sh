# Form management's invoice-number spin is ended by every way out of the window, as its entries
# are: a number below five digits typed into the spin and left with F10, Esc, the close button,
# "OK" or Alt+O keeps the window open on it with the notice. The number corrected, the same way
# out closes the window and stores it. (A number of another month is refused as it is typed:
# descriptions_counter_spin.)
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
Y=$(($(date +%Y) % 10))
M=$(date +%m)
counter() { "$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "mwstdat", , .T.)' 'AllTrim(Str(FieldGet(FieldPos("nextre"))))' 2>&1 | tail -1; }

# the way out|the number of this month then typed
while IFS='|' read -r -u 3 way GOOD; do
  play <<P
press Formulare
focus nRNr
key Home
key Shift+End
type 500
$way
dump
key Home
key Shift+End
type $GOOD
$way
dump
P
  [ "$RC" -eq 0 ] || fail "$way: exit code $RC"
  # The first dump: form management, the typed number and the notice.
  first="$(awk '/^@dialog/ { n++ } n == 1' <<<"$OUT")"
  grep -qxF "@dialog F O R M U L A R - Verwaltung und P A R A M E T E R - Einstellung" <<<"$first" ||
    fail "$way: form management closed on 500"
  grep -qxF "nRNr=500" <<<"$first" || fail "$way: the spin does not keep 500"
  grep -qxF "@notice Rechnungsnummern haben fünf Stellen: 10001 bis 99999." <<<"$first" || fail "$way: no notice"
  # The second: the case window again.
  [ "$(grep '^@dialog' <<<"$OUT" | tail -1)" = "@dialog Sorvanta  -  Bestattungen Ombra  -  Velmingen" ] ||
    fail "$way: form management did not close on $GOOD"
  [ "$(counter)" = "$GOOD" ] || { OUT="$(counter)"; fail "$way: the counter is not $GOOD"; }
done 3<<T
key F10|$Y${M}51
key Esc|$Y${M}52
close|$Y${M}53
press OK|$Y${M}54
key Alt+O|$Y${M}55
T
pass
