# "Parameter" left with F10 or the close button while another workstation holds the settings
# record (it writes it at that moment: its own close, an invoice number): the settings are read
# again without a question, form management stays and the program goes on. Before, the reading
# after the close asked "Datensatz ist schon gesperrt | Weitermachen?", whose "Nein" ended the
# program.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
network_operation

for way in "key F10" close; do
  rm -f "$SIG"/*
  bg_play A <<P
press Formulare
press Parameter
wait $SIG/held
$way
dump
key Esc
P
  reach A held
  hold_record mwstdat.dbf 1
  go held
  bg_end A
  kill "$HELD" 2>/dev/null || true
  wait "$HELD" 2>/dev/null || true
  expect_rc 0
  expect_no_text "@box"
  expect_no_text "Weitermachen"
  expect_line "@dialog F O R M U L A R - Verwaltung und P A R A M E T E R - Einstellung"
done
pass
