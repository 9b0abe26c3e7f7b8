# Two workstations make a new case at the same moment: both have "Nummer holen" propose the next
# free number (4712), then both press "Neu". The two cases never share a number: the one that
# comes second hears "Schon belegt!"; every case that either reports made is in best once.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
seed_case 4711 Krämer
network_operation

for tag in A B; do
  bg_play $tag <<P
focus cStringN
key Alt+H
dump
wait $SIG/go
press Neu
dump
P
  reach $tag go  # one after the other: a start while another start packs would ask "Weitermachen?"
done
go go
bg_end A; expect_rc 0; expect_line "cStringN=  4712"; OUTA="$OUT"
bg_end B; expect_rc 0; expect_line "cStringN=  4712"; OUTB="$OUT"
made="$(cat <<<"$OUTA$OUTB" | grep -c '^@notice Neue Auftrag-Nr\.: *[0-9]* angelegt\.' || true)"
D="$(dump best)"
numbers="$(awk -F'|' 'NR > 1 && $1 ~ /^[0-9]+ +$/ {gsub(/ /, "", $2); print $2}' <<<"$D" | sort)"
[ -z "$(uniq -d <<<"$numbers")" ] || { OUT="$D"; fail "two cases share the number $(uniq -d <<<"$numbers")"; }
[ "$made" -ge 1 ] || fail "neither workstation made a case"
[ "$(wc -l <<<"$numbers")" -eq $((made + 1)) ] || { OUT="$D"; fail "$made cases reported made, best holds: $numbers"; }
pass
