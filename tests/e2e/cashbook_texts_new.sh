# "Neu" in the standard-text dialog pressed from the last amount cell of a text just typed: the
# typed text stays, the next text goes into a new row, "10 Barvorlage" is kept, and no blank text
# is saved.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
press Kasse
press Standardtexte
press Neu
type 20
key Tab
type Kerzen
key Tab
type 15.50
key Tab
type 2.25
key Tab
press Neu
type 30
key Tab
type Grabschmuck
key Tab
key F10
key F10
P
expect_rc 0
expect_in_table kbtext "|10 |Barvorlage"
dump kbtext | grep -E '\|20 \|Kerzen +\|.*\| +15\.50\|.*\| +2\.25\|$' >/dev/null || { OUT="$(dump kbtext)"; fail "Kerzen lost its amounts"; }
expect_in_table kbtext "|30 |Grabschmuck"
[ "$(dump kbtext | grep -c '^[0-9]')" -eq 3 ] || { OUT="$(dump kbtext)"; fail "kbtext should hold three texts"; }
pass
