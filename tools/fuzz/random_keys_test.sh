#!/usr/bin/env bash
# The random-key run's watchdog: a program that stops waiting for input fails its round within the
# hang limit, naming the line; one that waits again and again passes however long it runs.
#   random_keys_test.sh HANG   (seconds; the sanitizer build needs a wider limit for its start)
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
hang="${1:-10}"
t="$(mktemp -d)"; trap 'rm -rf "$t"' EXIT
bad=0

# A pause of twice the limit without a wait for input: a hang at the pausing line.
printf 'key Tab\neval Sleep(%d)\nkey F10\nanswer Yes\n' $((hang * 200)) >"$t/stuck.play"
out="$(bash "$here/random_keys.sh" --script "$t/stuck.play" --hang "$hang" 2>&1)"; rc=$?
if ((rc != 1)) || ! grep -q "FAIL hang (asleep, no wait for input for $hang s at line 2)" <<<"$out"; then
  echo "stuck script: exit $rc, expected 1 and a hang at line 2:"; echo "$out"; bad=1
fi

# Four pauses of half the limit, each followed by a wait: longer than the limit, never stuck.
{ for i in 1 2 3 4; do printf 'eval Sleep(%d)\nkey Tab\n' $((hang * 50)); done; printf 'key F10\nanswer Yes\n'; } >"$t/slow.play"
out="$(bash "$here/random_keys.sh" --script "$t/slow.play" --hang "$hang" --deadline $((hang * 4 + 30)) 2>&1)"; rc=$?
if ((rc != 0)) || ! grep -q ": 1 ended, 0 parted (play: line N), 0 failed" <<<"$out"; then
  echo "slow script: exit $rc, expected 0 and one round ended:"; echo "$out"; bad=1
fi
((bad == 0)) && echo "watchdog: stuck round failed at its line, slow round passed"
exit $bad
