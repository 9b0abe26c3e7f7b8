# A text block saved in the Windows code page (as the blocks of an existing installation are) is
# converted: the letter handed to the text program is valid UTF-8 with the block's umlauts.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/insurance_fixture.bash"
new_installation
insurance_fixture
insurance_textprog
# "Mit freundlichen Grüßen, Ihre Bäckerei" and a dash and quotes of the code page, in its bytes.
printf 'Mit freundlichen Gr\xfc\xdfen, Ihre B\xe4ckerei \x96 \x84Trauerhilfe\x93\r\n' >"${DATA}Textbausteine/windows.txt"
play <<P
key Alt+G
press Adressbuch
choose ${DATA}Textbausteine/windows.txt
press Brief
key Esc
P
expect_rc 0
LETTER="$(letter_of_textprog)"
[ -f "$LETTER" ] || fail "no letter handed to the text program"
iconv -f UTF-8 -t UTF-8 "$LETTER" >/dev/null 2>&1 || { OUT="$(od -c "$LETTER" | tail -20)"; fail "the letter is not valid UTF-8"; }
for t in "80331 München" "Mit freundlichen Grüßen, Ihre Bäckerei – „Trauerhilfe“"; do
  grep -qF -- "$t" "$LETTER" || { OUT="$(cat "$LETTER")"; fail "the letter holds no: $t"; }
done
pass
