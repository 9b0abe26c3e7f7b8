# "Hilfetexte" from form management on a new installation (local operation, the tool-tip thread
# holding the tips): the record editor opens on the first tip without any retry question, a text
# typed into it is stored in the table.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
press Formulare
press Hilfetexte
dump
focus HINT
type Neu: 
close
key Esc
P
expect_rc 0
expect_no_text "@box Datensatz ist schon gesperrt"
expect_line "@dialog Datensatz bearbeiten"
expect_line "HINT=Angaben zum Verstorbenen (Alt+V)"
expect_in_table hilfetip "Neu: Angaben zum Verstorbenen (Alt+V)"
pass
