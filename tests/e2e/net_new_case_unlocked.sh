# A case made at one workstation is not kept locked there: A makes a case with "Neu" (and once with
# "Kopieren"), types a name and stays on it; B finds the same case, types a first name and leaves
# the field. B hears no lock message, and both names are stored.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
seed_case 4711 Krämer
network_operation

# made_then_typed MAKE NOTICE: MAKE (script lines of A) makes case 5001, says NOTICE and leaves A on it.
made_then_typed() {
  rm -f "$SIG"/*
  bg_play A <<P
wait $SIG/a_go
$1
dump
focus name
type Neumann
key Tab
wait $SIG/b_done
dump
P
  reach A a_go
  bg_play B <<P
wait $SIG/b_go
focus cStringS
key Home
key Shift+End
type 5001
press suche Nr.
focus vorname
type Max
key Tab
dump
P
  reach B b_go
  go a_go; reach A b_done
  go b_go; bg_end B; expect_rc 0
  expect_no_text "gesperrt"
  expect_line "vorname=Max"
  go b_done; bg_end A; expect_rc 0
  expect_line "@notice $2"
  expect_line "auftrnr=  5001"
  local d; d="$(dump best)"
  grep -qE "\| *5001\|.*Max.*Neumann|\| *5001\|.*Neumann.*Max" <<<"$d" || { OUT="$d"; fail "best does not hold 5001 with both names"; }
}

made_then_typed $'focus cStringN\nkey Home\nkey Shift+End\ntype 5001\npress Neu' "Neue Auftrag-Nr.:   5001 angelegt."
"$SVCLI" eval --home "$INST" "DbGoTop()" "DbSeek('  5001')" "Iif(Found(), (DbRLock(), DbDelete(), DbCommit(), DbUnlock()), NIL)" >/dev/null 2>&1 \
  || fail "removing case 5001"
made_then_typed $'focus cStringK\nkey Home\nkey Shift+End\ntype 5001\npress Kopieren' "Auf neue Auftrag-Nr.:   5001 kopiert."
pass
