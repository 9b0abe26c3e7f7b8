# The appointments' store killed at each of its file operations: the first of two appointments
# moved to another date (its key) with its text changed, F10. After the restart term and its
# indexes are both as before or both as after. Killed in network operation, where each entry is
# written when it is left, with the text alone changed and a second program changing the same
# appointment right after: that program's change is stored over the old state or the new one.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/killtable.bash"
new_installation
seed_case 4711 Mustermann
play <<'P'
focus cStringN
type 4711
key Enter
press Termine
press Neu
type 01022024
key Tab
type Alter Termin
key Tab
press Neu
type 05022024
key Tab
type Zweiter Termin
key Tab
key F10
P
expect_rc 0

KT_INDEXES[term]="xterm xaufterm"
KT_TABLES="term"
KT_AGAIN=yes
KT_SECOND="focus cStringN
type 4711
key Enter
press Termine
press Anfang
focus tx
key End
type  B
key F10
wait kt_b"
KT_SAVE_NET="focus cStringN
type 4711
key Enter
press Termine
press Anfang
focus tx
key End
type  spaeter
key F10"
kill_table <<'P'
focus cStringN
type 4711
key Enter
press Termine
press Anfang
focus datum
key Home
type 10022024
focus tx
key End
type  spaeter
key F10
P
pass
