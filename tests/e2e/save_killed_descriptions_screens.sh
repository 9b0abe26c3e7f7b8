# The description editor's save from form management ("Masken", "Bearbeiten" on s_art), killed at
# each of its file operations: after the restart s_art and its text source s_.toz are both as
# before or both as after, and the editor opens s_art again.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/killtable.bash"
source "$(dirname "$0")/descriptions_killtable.bash"
new_installation
desc_kill_table Masken s_art TEXT "Art-Nr.:" "Xrt-Nr.:" s_.toz
pass
