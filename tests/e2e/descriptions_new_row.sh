# "Neu" in the screen editor (form management, "Masken", "Bearbeiten"): the typing goes into the
# new row's "Typ", not into its "Name".
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
press Formulare
press Masken
press Bearbeiten
press Neu
type T
key Tab
dump
key Esc
key Esc
P
expect_rc 0
expect_line "FIELD_TYPE=T"
expect_line "FIELD_NAME="
pass
