# Sourced after lib.sh by the scripts on journals that no save of this installation wrote: a whole
# journal (its check sum right), as bytes a program text could work out or a hand could leave in
# the data directory.

# plant_journal FILE [image TABLE RECNO LEN]... [file FRESH TARGET]...
#   image: an image of record RECNO of TABLE (the name as the journal holds it), its before-bytes
#   the record as it stands in the data directory's table of that name (blanks past its end), cut
#   to LEN bytes (0: the table's record length); its after-bytes the same with the last byte "X".
#   file: a whole-file replacement of TARGET by FRESH.
plant_journal() {
  /usr/bin/python3 - "$DATA" "$@" <<'PY'
import os, struct, sys
data, out, args = sys.argv[1], sys.argv[2], sys.argv[3:]
u32 = lambda v: struct.pack('<I', v)
text = lambda b: u32(len(b)) + b
images, files = [], []
i = 0
while i < len(args):
    if args[i] == 'image':
        table, recno, length = args[i + 1], int(args[i + 2]), int(args[i + 3])
        raw = open(os.path.join(data, os.path.basename(table)), 'rb').read()
        hlen, rlen = struct.unpack_from('<HH', raw, 8)
        rec = raw[hlen + (recno - 1) * rlen:hlen + recno * rlen].ljust(rlen, b' ')[:length or rlen]
        images.append(text(table.encode()) + u32(0) + u32(recno) + u32(0) + u32(0) + text(rec) +
                      text(rec[:-1] + b'X') + u32(0) + u32(0))
        i += 4
    elif args[i] == 'file':
        files.append(text(args[i + 1].encode()) + text(args[i + 2].encode()))
        i += 3
    else:
        sys.exit('plant_journal: ' + args[i])
body = b'SVJ3' + u32(len(images)) + b''.join(images) + u32(len(files)) + b''.join(files)
h = 1469598103934665603
for c in body:
    h = ((h ^ c) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
open(out, 'wb').write(body + u32(h & 0xFFFFFFFF) + u32(h >> 32))
PY
}

# Journals that still describe a save in the data directory (a running program keeps its own empty).
whole_journals() { find "$DATA" -name '*.svjrn' -size +0 -printf '%f\n'; }
