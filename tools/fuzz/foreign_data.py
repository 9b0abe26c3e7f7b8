#!/usr/bin/env python3
"""After a random-key round: every table the round changed must still be read whole, and no record
may hold text the round did not type (random_keys.sh, docs/fuzzing.md).

  foreign_data.py RTCLI TEMPLATE BASE ROUND SCRIPT ALLOWED

TEMPLATE and ROUND are installations (the run's untouched one and the round's), BASE a directory
for the template's dumps (made on first use), SCRIPT the round's play script, ALLOWED a file of
words the program writes itself (one a line). A word of a changed or new record (three or more
letters) must occur in the typed text, in some table of the new installation, or in ALLOWED.
Prints one line "damaged TABLE: why" or "foreign TABLE: WORD in: RECORD" and exits 1 on a finding.
"""
import filecmp
import os
import re
import subprocess
import sys

WORD = re.compile(r"[^\W\d_]{3,}")


def dump(rtcli, inst, rel, cache=None):
    if cache and os.path.exists(cache):
        with open(cache, encoding="utf-8", errors="replace") as f:
            return 0, f.read()
    d, name = os.path.split(os.path.join(inst, rel))
    r = subprocess.run([rtcli, "dump", "--data", d + "/", name[:-4]], capture_output=True)
    out = r.stdout.decode("utf-8", errors="replace")
    if cache and r.returncode == 0:
        os.makedirs(os.path.dirname(cache), exist_ok=True)
        with open(cache, "w", encoding="utf-8") as f:
            f.write(out)
    return r.returncode, out + r.stderr.decode("utf-8", errors="replace")


def records(text):
    return [l for l in text.splitlines() if re.match(r"^\d+ ", l)]


def record_text(line):
    # "17 *|a|b": the record number and deletion mark are no data.
    return line.split("|", 1)[1] if "|" in line else ""


def typed_stream(script):
    parts = []
    with open(script, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("type "):
                parts.append(line[5:])
            elif line.startswith("key ") and len(line) == 5:
                parts.append(line[4])
    return "".join(parts).lower()


def main():
    rtcli, template, base, inst, script, allowed_file = sys.argv[1:7]
    tables = []
    for root, _, files in os.walk(inst):
        for f in files:
            if f.lower().endswith(".dbf"):
                rel = os.path.relpath(os.path.join(root, f), inst)
                old = os.path.join(template, rel)
                if not os.path.exists(old) or not filecmp.cmp(old, os.path.join(inst, rel), shallow=False):
                    tables.append(rel)
    known = set()
    words_file = os.path.join(base, "words.txt")
    if os.path.exists(words_file):
        with open(words_file, encoding="utf-8") as f:
            known = set(f.read().split())
    else:
        for root, _, files in os.walk(template):
            for f in files:
                if f.lower().endswith(".dbf"):
                    rel = os.path.relpath(os.path.join(root, f), template)
                    rc, text = dump(rtcli, template, rel, os.path.join(base, rel + ".txt"))
                    known.update(w.lower() for w in WORD.findall(text))
        with open(words_file, "w", encoding="utf-8") as f:
            f.write("\n".join(sorted(known)))
    if not tables:
        return 0
    with open(allowed_file, encoding="utf-8") as f:
        known.update(w.strip().lower() for w in f if w.strip() and not w.startswith("#"))
    stream = typed_stream(script)
    for rel in sorted(tables):
        rc, text = dump(rtcli, inst, rel)
        if rc != 0:
            print(f"damaged {rel}: {text.strip().splitlines()[-1] if text.strip() else 'rtcli dump failed'}")
            return 1
        before = set()
        cache = os.path.join(base, rel + ".txt")
        if os.path.exists(os.path.join(template, rel)):
            _, old = dump(rtcli, template, rel, cache)
            before = {record_text(l) for l in records(old)}
        for line in records(text):
            data = record_text(line)
            if data in before:
                continue
            for w in WORD.findall(data):
                lw = w.lower()
                if lw in known or lw in stream:
                    continue
                print(f"foreign {rel}: {w} in: {' '.join(data.split())[:200]}")
                return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
