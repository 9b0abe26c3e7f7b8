# The description editor's save from form management ("Bearbeiten" on the sheet bl_b, the first
# row of the sheet directory), killed at each of its file operations: after the restart bl_b and
# its text source bl_.toz are both as before or both as after, and the editor opens bl_b again.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/killtable.bash"
source "$(dirname "$0")/descriptions_killtable.bash"
new_installation
desc_kill_table "" bl_b prompt Firma Xirma bl_.toz
pass
