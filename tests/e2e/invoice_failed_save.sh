# After an invoice save that failed (full disk) the window shows what it showed before: its sums,
# its rows and the row under the cursor, so that an amount typed next goes into that row and the
# next F10 writes what the user sees. With Ctrl+Del on the first line, the failed F10, then a new
# line typed and F10 with room on the disk, the order holds the two lines left and the new one,
# not the deleted one.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
invoice_fixture  # Sarg Eiche 1500.00, Urne Kupfer 80.50, Kerze 12.00

lines() { dump auftr | grep -E '^[0-9]+ ' | grep -v '^[0-9]* \*' || true; }

# The failed save, then the amount of the row below the cursor typed over.
SORVANTA_FULL_DISK_AT_WRITE=2 play <<P
key Alt+R
press Rechnung erstellen
key Ctrl+Del
eval 'vor:'+Str(13->(RecNo()),3)+'/'+Str(13->(LastRec()),3)+Str(oEdit:nSumme,10,2)+Str(oEdit:nSumme0,10,2)
answer Abbrechen
key F10
eval 'nach:'+Str(13->(RecNo()),3)+'/'+Str(13->(LastRec()),3)+Str(oEdit:nSumme,10,2)+Str(oEdit:nSumme0,10,2)
key Down
key Right
key Right
key Right
key Right
type 7
key Tab
eval 'summe:'+Str(oEdit:nSumme,10,2)
key F10
answer Yes
key F10
P
expect_rc 0
expect_text "Der Datenträger ist voll."
before="$(grep -o "vor:.*" <<<"$OUT")"
after="$(grep -o "nach:.*" <<<"$OUT")"
[ "${before#vor:}" = "${after#nach:}" ] || fail "after the failed save the window is not as before: '$before' / '$after'"
expect_text "summe:     87.50"
got="$(lines)"
grep -q "Urne Kupfer" <<<"$got" && grep -qE "Kerze .*\| +7\.00\|" <<<"$got" && ! grep -q "Sarg Eiche" <<<"$got" \
  || { OUT="$got"; fail "the second F10 did not write what the window showed"; }
grep -qE '\| +87\.50\|$' <<<"$(dump best)" || { OUT="$(dump best)"; fail "the case's sums are not 87.50"; }

# The issue's case: Ctrl+Del on line 1 (Urne Kupfer), the failed F10, a new line typed after the
# last one (its article number typed), F10 with room on the disk.
SORVANTA_FULL_DISK_AT_WRITE=2 play <<P
key Alt+R
press Rechnung erstellen
key Ctrl+Del
answer Abbrechen
key F10
key Down
type 100
key Tab
key F10
answer Yes
key F10
P
expect_rc 0
got="$(lines)"
[ "$(wc -l <<<"$got")" -eq 2 ] && grep -qE "Kerze .*\| +7\.00\|" <<<"$got" && grep -qE "Sarg Eiche .*\| +1500\.00\|" <<<"$got" \
  || { OUT="$got"; fail "after the failed save and a new line the order does not hold Kerze and Sarg Eiche"; }
grep -qE '\| +1507\.00\|$' <<<"$(dump best)" || { OUT="$(dump best)"; fail "the case's sums are not 1507.00"; }
pass
