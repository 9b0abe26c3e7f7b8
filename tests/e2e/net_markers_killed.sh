# Every in-use marker left by a program killed with its window open (kill -9), then claimed by two
# workstations at the same moment: one takes it over and gets the window, the other the window's
# own message, never "Datensatz ist schon gesperrt | Weitermachen?"; no program ends.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/net_markers.bash"
markers_installation
marker_table yes 6 invoice policies cashbook1 cashbook2 series descriptions settings
pass
