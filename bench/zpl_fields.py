#!/usr/bin/python3
# A ZPL file as the printer takes it: every ^GFA field decoded into its dots (Z64 with Python's
# zlib and binascii's CRC, not the program's code; plain hex; or ZPL's ASCII repeat form) and
# printed as its sizes and the SHA-256 of the dots, the commands around it as they are. Two files
# that print the same text print the same labels, however their fields are compressed.
#   bench/zpl_fields.py FILE.zpl
import sys, re, zlib, base64, binascii, hashlib
def rle(data, rowbytes):
    out = bytearray(); row = bytearray(); prev = None; count = 0
    vals = {**{c: i + 1 for i, c in enumerate("GHIJKLMNOPQRSTUVWXY")}, **{c: 20 * (i + 1) for i, c in enumerate("ghijklmnopqrstuvwxyz")}}
    nib = []
    def endrow():
        nonlocal row, prev, nib
        if nib: raise ValueError("odd nibbles")
        out.extend(row); prev = bytes(row); row = bytearray()
    for ch in data:
        if ch in vals: count += vals[ch]; continue
        if ch == ':':
            out.extend(prev); continue
        if ch in ',!':
            fill = 0 if ch == ',' else 0xFF
            row.extend([fill] * (rowbytes - len(row))); endrow(); continue
        n = count or 1; count = 0
        for _ in range(n):
            nib.append(int(ch, 16))
            if len(nib) == 2:
                row.append(nib[0] << 4 | nib[1]); nib = []
                if len(row) == rowbytes: endrow()
    return bytes(out)
def decode(m):
    total, rowbytes, data = int(m.group(1)), int(m.group(3)), m.group(4)
    if data.startswith(':Z64:'):
        b64, crc = data[5:].rsplit(':', 1)
        assert binascii.crc_hqx(b64.encode(), 0) == int(crc, 16), "CRC"
        raw = zlib.decompress(base64.b64decode(b64))
    elif re.fullmatch(r'[0-9A-F]*', data):
        raw = bytes.fromhex(data)
    else:
        raw = rle(data, rowbytes)
    assert len(raw) == total, (len(raw), total)
    return '^GFA,%d,%d,%d,<%s>' % (total, total, rowbytes, hashlib.sha256(raw).hexdigest())
text = open(sys.argv[1], encoding='latin-1').read()
sys.stdout.write(re.sub(r'\^GFA,(\d+),(\d+),(\d+),([^\^]*)', decode, text))
