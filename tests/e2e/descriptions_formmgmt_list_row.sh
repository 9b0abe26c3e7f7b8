# Form management's list of sheets shows a row as its entries wrote it: a new row's name typed and
# then left, whether by Tab or by "Bearbeiten" (whose file dialog is then cancelled), is in the
# list's row at once, not only in the table.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
# The list is the fifth control of form management's drawing area; cellText(, 1): the name shown
# in its current row.
play <<'P'
press Formulare
press Neu
focus NAME
type bl_yy
choose
press Bearbeiten
eval oCB:childList()[5]:cellText(, 1)
press Neu
focus NAME
type bl_zz
key Tab
eval oCB:childList()[5]:cellText(, 1)
P
expect_rc 0
expect_line "@choose Wählen Sie eine Datei ->"
[ "$(grep '^= ' <<<"$OUT" | sed 's/ *$//')" = $'= bl_yy\n= bl_zz' ] || fail "the list does not show the names typed"
expect_in_table bl_dir "bl_yy"
expect_in_table bl_dir "bl_zz"
pass
