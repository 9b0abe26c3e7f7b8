# A date typed into the cash book is never changed in silence. A valid date of another year keeps
# its year after the warning unless the user agrees to the window's year (30.12. of last year typed
# in a January window is a late receipt of December); 29.02. of a leap year typed in a February
# without that day is kept as typed, not emptied. An impossible date typed into "von" is refused:
# the field keeps the text and the focus, the period buttons are not reached with an empty date.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation

# The window of a later month: "> vor" from the current one, as often as it takes.
read -r CM CY < <(date '+%-m %Y')
NM=$(date -d "$(date +%Y-%m-15) +1 month" +%m)
NY=$(date -d "$(date +%Y-%m-15) +1 month" +%Y)
window() {  # window MONTH YEAR
  local n=$(( ($2 - CY) * 12 + 10#$1 - CM ))
  printf 'press Kasse\n'
  for ((i = 0; i < n; i++)); do printf 'press > vor\n'; done
}
row_tail='key Enter
key Enter
key Enter
type %s
key Enter
key Esc
key Enter
type 25
key Enter
key F10
'
stored() { dump kbbuch | grep -E "^[0-9]+ +\|$1\|.*\|$2 " >/dev/null || { OUT="$(dump kbbuch)"; fail "no booking $2 on $1"; }; }

# 30.12. of the year before the window's: the warning, then "No" to the window's year keeps it;
# "Yes" moves it.
LY=$((NY - 1))
play <<P
$(window "$NM" "$NY")
key Enter
type 30.12.$LY
key Enter
key Enter
answer No
$(printf "$row_tail" Nachtrag)
P
expect_rc 0
expect_text "in das Jahr $NY legen (30.12.$NY)? -> No"
stored "${LY}1230" Nachtrag
play <<P
$(window "$NM" "$NY")
key Enter
type 30.12.$LY
key Enter
key Enter
answer Yes
$(printf "$row_tail" Verlegt)
P
expect_rc 0
stored "${NY}1230" Verlegt

# 29.02. of a leap year in a February window of a year without it.
FY=$((CM < 2 ? CY : CY + 1))
while (( (FY % 4 == 0 && FY % 100 != 0) || FY % 400 == 0 )); do FY=$((FY + 1)); done
LEAP=$((FY + 4 - FY % 4))
play <<P
$(window 02 "$FY")
key Enter
type 29.02.$LEAP
key Enter
eval 'datum:'+DToC(datum)
$(printf "$row_tail" Schalttag)
P
expect_rc 0
expect_text "datum:29.02.$LEAP"
stored "${LEAP}0229" Schalttag

# An impossible date in "von": refused, the text and the focus kept; corrected, "Monat" works.
play <<P
press Kasse
focus dDatum1
key Home
type 31.02.$NY
answer OK
key Tab
eval 'von:'+SetAppFocus():cargo
dump
key Home
type 01.$NM.$NY
key Tab
press Monat
dump
key F10
P
expect_rc 0
expect_text "von:dDatum1"
expect_line "dDatum1=31.02.$NY"
expect_line "dDatum2=$(date -d "$NY-$NM-01 +1 month -1 day" +%d.%m.%Y)"
pass
