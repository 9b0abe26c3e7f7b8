#!/usr/bin/env bash
# The random-key run's judge of the last word typed and not left (docs/fuzzing.md) judges in every
# window it knows, and passes there when nothing but the way there came before.
#   random_keys_judge_test.sh HANG   (seconds; the sanitizer build needs a wider limit for its start)
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
hang="${1:-3}"
bad=0

# The judged ends alone (no random lines), three rounds a window, and the case window's own (its
# exit question is answered at random, and half of its rounds have no case): every window whose
# end is judged judges at least one of them, and no round fails.
out="$(bash "$here/random_keys.sh" -n 42 --first 1 --lines 0 --hang $((hang * 4)) 2>&1)"; rc=$?
out+=$'\n'"$(bash "$here/random_keys.sh" -n 4 --first 3 --window case --lines 0 --hang $((hang * 4)) 2>&1)"
rc=$((rc | $?))
judging="$(grep -E '^  [a-z]+ .*, [1-9][0-9]* judged, ' <<<"$out" | awk '{ print $1 }' | sort -u | wc -l)"
if ((rc != 0)) || grep -q ' FAIL' <<<"$out" || ((judging != 13)); then
  echo "judged ends alone: exit $rc, expected 0 and rounds judged in thirteen windows, $judging judging:"
  grep -v '^@' <<<"$out"; bad=1
fi
((bad == 0)) && echo "judged ends alone: judged in every window, none failed"
exit $bad
