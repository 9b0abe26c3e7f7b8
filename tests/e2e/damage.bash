# Sourced after lib.sh by the scripts of damaged files: a file of the data directory damaged as a
# cut-off copy, a disk or another program leaves it (the state before the start, not the behaviour
# under test).

# fresh: the installation as saved in BASE (by the script) before each row; sum/bytes FILE: a file
# of the data directory's checksum and length.
fresh() { rm -rf "$INST"; cp -a "$BASE" "$INST"; }
sum() { sha256sum <"$DATA$1"; }
bytes() { stat -c %s "$DATA$1"; }
# The case window's search by number: these lines, then the number.
SEARCH="focus cStringS
key Home
key Shift+End
type"

# damage FILE KIND: cut1/cut2/cut5/block (bytes off its end, a table's end mark besides), grown (bytes past it), hdr+1/hdr-1 (the header
# length one more or less), high (the header counting 2 records past the end), ptr (case 1235's note pointing past the end of best.dbt), text (replaced
# by a text another program wrote), empty (emptied).
damage() {
  /usr/bin/python3 - "$DATA$1" "$2" <<'PY'
import struct, sys
path, kind = sys.argv[1], sys.argv[2]
b = bytearray(open(path, "rb").read())
if path.endswith(".dbf") and kind.startswith("cut") and b[-1:] == b"\x1a":
    b = b[:-1]  # the end mark goes first: then bytes of the last record
if kind == "cut1": b = b[:-1]
elif kind == "cut2": b = b[:-2]
elif kind == "cut5": b = b[:-5]
elif kind == "block": b = b[:-512]
elif kind == "cut1200": b = b[:1200]
elif kind == "grown": b += b"GARBAGE"
elif kind == "text": b = bytearray(b"Notizen zum Fall 1235, kein Index\r\n" * 40)
elif kind == "empty": b = bytearray()
elif kind == "high": struct.pack_into("<I", b, 4, struct.unpack_from("<I", b, 4)[0] + 2)
elif kind == "hdr+1": struct.pack_into("<H", b, 8, struct.unpack_from("<H", b, 8)[0] + 1)
elif kind == "hdr-1": struct.pack_into("<H", b, 8, struct.unpack_from("<H", b, 8)[0] - 1)
elif kind == "ptr":
    h, l = struct.unpack_from("<HH", b, 8)
    rec = h + l  # the second record; its memo field is the only one of ten digits
    i = b.find(b"         4", rec, rec + l)
    assert i > 0, "no memo pointer in record 2"
    b[i:i + 10] = b"        99"
open(path, "wb").write(b)
PY
}
