# Every in-use marker claimed by two workstations at the same moment, twelve rounds a window: one
# gets the window, the other the window's own message, never "Datensatz ist schon gesperrt |
# Weitermachen?"; no program ends.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/net_markers.bash"
markers_installation
marker_table no 12 invoice policies cashbook1 cashbook2 series descriptions settings
pass
