#!/usr/bin/python3
# Reads a ZPL, TSPL or EPL2 job as its printer would (or a 1-bit BMP page to compare with), with Python's own zlib, base64 and binascii
# (not the program's code): each label's picture written as OUT-N.pbm (a set bit black), and one
# line per label on standard output: "label N WIDTH HEIGHT COPIES", after a line of the job's
# settings as "settings KEY=VALUE ...". Exits with a message on anything malformed, a Z64 field
# whose CRC-16/XMODEM (binascii.crc_hqx from 0) does not match included.
import base64
import binascii
import re
import sys
import zlib

language, path, out = sys.argv[1:4]
data = open(path, 'rb').read()
settings = {}
labels = []  # (row bytes, rows, black-is-one bytes, copies)


def invert(bits):
    return bytes(b ^ 0xFF for b in bits)


def zpl_ascii(body, row_bytes):
    # ZPL's ASCII compression, as the ZPL II Programming Guide describes it.
    rows, row, count = [], [], 0
    width = row_bytes * 2
    for c in re.sub(r'\s', '', body):
        if 'G' <= c <= 'Y':
            count += ord(c) - ord('G') + 1
        elif 'g' <= c <= 'z':
            count += (ord(c) - ord('g') + 1) * 20
        elif c in '0123456789ABCDEF':
            row.extend(c * (count or 1))
            count = 0
        elif c in ',!':
            row.extend(('0' if c == ',' else 'F') * (width - len(row)))
        elif c == ':':
            if not rows or row:
                sys.exit('":" where no row is to repeat')
            row = list(rows[-1])
        else:
            sys.exit('unexpected ' + repr(c))
        if len(row) > width:
            sys.exit('row too long')
        if len(row) == width:
            rows.append(''.join(row))
            row = []
    if row:
        sys.exit('last row short')
    return bytes.fromhex(''.join(rows))


if language == 'zpl':
    text = data.decode('ascii')
    m = re.match(r'\s*~SD(\d\d)', text)
    if m:
        settings['SD'] = m[1]
    for f in re.findall(r'\^XA(.*?)\^XZ', text, re.S):
        for key in ('MN', 'PR', 'PW', 'LL', 'CI'):
            k = re.search(r'\^' + key + r'([0-9A-Z]+)', f)
            if k:
                settings[key] = k[1]
        g = re.search(r'\^GFA,(\d+),(\d+),(\d+),(.*?)\^FS', f, re.S)
        if not g:
            sys.exit('no ^GFA field')
        total, row_bytes, body = int(g[1]), int(g[3]), g[4]
        if body.startswith(':Z64:'):
            b64, crc = body[5:].rsplit(':', 1)
            b64 = re.sub(r'\s', '', b64)
            if int(crc, 16) != binascii.crc_hqx(b64.encode('ascii'), 0):
                sys.exit('Z64 CRC %s, not %04X' % (crc, binascii.crc_hqx(b64.encode('ascii'), 0)))
            bits = zlib.decompress(base64.b64decode(b64, validate=True))
        elif re.fullmatch(r'[0-9A-F\s]*', body):
            bits = bytes.fromhex(re.sub(r'\s', '', body))
        else:
            bits = zpl_ascii(body, row_bytes)
        if len(bits) != total:
            sys.exit('%d bytes, not %d' % (len(bits), total))
        pq = re.search(r'\^PQ(\d+)', f)
        labels.append((row_bytes, total // row_bytes, bits, int(pq[1]) if pq else 1))
elif language in ('tspl', 'epl'):
    at = 0
    if language == 'tspl':
        head = re.compile(rb'BITMAP (\d+),(\d+),(\d+),(\d+),(\d+),')
        copies = re.compile(rb'\s*PRINT 1,(\d+)')
        for key in (b'SIZE', b'GAP', b'BLINE', b'DIRECTION', b'DENSITY', b'SPEED'):
            k = re.search(rb'(?m)^' + key + rb' ([^\r\n]*)\r\n', data)
            if k:
                settings[key.decode()] = k[1].decode().replace(' ', '')
    else:
        head = re.compile(rb'GW(\d+),(\d+),(\d+),(\d+),()')
        copies = re.compile(rb'\s*P(\d+)')
        for key in (b'q', b'Q', b'D', b'S'):
            k = re.search(rb'(?m)^' + key + rb'([0-9,B]+)\n', data)
            if k:
                settings[key.decode()] = k[1].decode()
    while True:
        m = head.search(data, at)
        if not m:
            break
        row_bytes, rows = int(m[3]), int(m[4])
        start = m.end()
        bits = data[start:start + row_bytes * rows]
        if len(bits) != row_bytes * rows:
            sys.exit('graphic cut short')
        at = start + row_bytes * rows
        p = copies.match(data, at)
        if not p:
            sys.exit('no print command after the graphic')
        # TSPL BITMAP and EPL GW: a 0 bit is a black dot, a 1 bit a white one.
        labels.append((row_bytes, rows, invert(bits), int(p[1])))
elif language == 'bmp':
    # A 1-bit BMP page (the reference a label job's dots are compared with): rows bottom-up,
    # each padded to four bytes, a bit the index of its palette colour.
    if data[:2] != b'BM' or int.from_bytes(data[28:30], 'little') != 1:
        sys.exit('not a 1-bit BMP')
    offset = int.from_bytes(data[10:14], 'little')
    width = int.from_bytes(data[18:22], 'little')
    height = int.from_bytes(data[22:26], 'little', signed=True)
    header = int.from_bytes(data[14:18], 'little')
    palette = data[14 + header:14 + header + 8]
    zero_is_black = palette[0] + palette[1] + palette[2] < 3 * 128
    stride, row_bytes = (width + 31) // 32 * 4, (width + 7) // 8
    rows = []
    for y in range(abs(height)):
        row = bytearray(data[offset + y * stride:offset + y * stride + row_bytes])
        if zero_is_black:
            row = bytearray(invert(row))
        if width % 8:
            row[-1] &= (0xFF << (8 - width % 8)) & 0xFF
        rows.append(bytes(row))
    if height > 0:
        rows.reverse()
    labels.append((row_bytes, abs(height), b''.join(rows), 1))
else:
    sys.exit('language?')

print('settings ' + ' '.join('%s=%s' % kv for kv in sorted(settings.items())))
for i, (row_bytes, rows, black, copies) in enumerate(labels):
    with open('%s-%d.pbm' % (out, i), 'wb') as pbm:
        pbm.write(b'P4\n%d %d\n' % (row_bytes * 8, rows) + black)
    print('label %d %d %d %d' % (i, row_bytes * 8, rows, copies))
