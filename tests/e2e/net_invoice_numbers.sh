# The shared invoice counter: two workstations print an invoice at the same moment, A for order
# 4711 and B for order 4712. Each invoice gets a number, and the two numbers are never equal.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
seed_case 4711 Krämer
seed_case 4712 Lehmann
network_operation

for tag in A B; do
  order=4711; [ $tag = B ] && order=4712
  bg_play $tag <<P
focus cStringS
type $order
press suche Nr.
key Alt+R
press Rechnung erstellen
answer No
wait $SIG/go
key Alt+D
choose $E2E_TMP/$tag.pdf
key F10
answer OK
key F10
dump
P
  reach $tag go  # one after the other: a start while another start packs would ask "Weitermachen?"
done
go go
bg_end A; expect_rc 0
bg_end B; expect_rc 0
D="$(dump best)"
numbers="$(awk -F'|' 'NR > 1 && $2 ~ /471[12]/' <<<"$D" | grep -oE "\|[0-9]{5} *\|" | tr -d '| ' | sort)"
[ "$(wc -w <<<"$numbers")" -eq 2 ] || { OUT="$D"; fail "two invoice numbers expected, best holds: $numbers"; }
[ -z "$(uniq -d <<<"$numbers")" ] || { OUT="$D"; fail "both invoices have the number $(uniq -d <<<"$numbers")"; }
for tag in A B; do
  TXT="$(pdftotext -layout "$E2E_TMP/$tag.pdf" - 2>/dev/null)" || fail "no invoice PDF of $tag"
  n="$(grep -oE "Rechnung Nr\. +[0-9]+" <<<"$TXT" | grep -oE "[0-9]+$")"
  grep -qx "$n" <<<"$numbers" || { OUT="$TXT"; fail "the invoice of $tag shows $n, not a number in best"; }
done
pass
