#!/usr/bin/python3
# Reads what DYMO's LabelWriter driver (printer-driver-dymo's raster2dymolw) and Brother's QL
# driver (printer-driver-ptouch's rastertoptch) send to the device, as the printer would, into
# one picture a label: OUT-N.pbm (a set bit black), and a line "label N WIDTH HEIGHT" each.
# The formats as the drivers were seen to write them (black box), commands we do not know refused:
#   DYMO: ESC B n (n white bytes before the line's data), ESC D n (bytes of data a line),
#         SYN + the data (uncompressed), ETB + runs (a byte a run: bit 7 black, the rest the
#         dots less one) until the line is full, ESC f 1 n (n blank lines), ESC E / ESC G (end
#         of a label), ESC L nn, ESC Q nn (two bytes), ESC A/e/h/i/c/g (none), ESC ESC (sync).
#   Brother QL: NULs (the reset), ESC @, ESC i M/K/A/a n, ESC i d nn, ESC i z + 10 bytes, M n,
#         g 0 n + n bytes (a line, bit set black, the leftmost dot last: the head prints it
#         mirrored), Z (a blank line), FF (end of a label, more follow), SUB (the last).
import sys

kind, path, out = sys.argv[1:4]
data = open(path, 'rb').read()
labels = []  # each a list of rows, each row a list of 0/1


def finish(rows):
    if rows:
        labels.append(rows)
    return []


def dymo():
    i, rows, skip, per_line = 0, [], 0, 0
    widths = set()
    while i < len(data):
        b = data[i]
        if b == 0x1B:
            c = chr(data[i + 1])
            i += 2
            if c == '\x1b' or c in 'AehicgI':
                continue
            if c == 'B':
                skip = data[i]
                i += 1
            elif c == 'D':
                per_line = data[i]
                i += 1
            elif c in 'LQ':
                i += 2
            elif c == 'f':
                if data[i] != 1:
                    sys.exit('ESC f %d' % data[i])
                rows.extend([[0] * (8 * (skip + per_line))] * data[i + 1])
                i += 2
            elif c in 'EG':
                rows = finish(rows)
            else:
                sys.exit('ESC %r unknown at %d' % (c, i - 2))
        elif b == 0x16:
            bits = [0] * (8 * skip)
            for byte in data[i + 1:i + 1 + per_line]:
                bits.extend((byte >> (7 - k)) & 1 for k in range(8))
            rows.append(bits)
            i += 1 + per_line
        elif b == 0x17:
            bits = [0] * (8 * skip)
            i += 1
            while len(bits) < 8 * (skip + per_line):
                run = data[i]
                bits.extend([run >> 7] * ((run & 0x7F) + 1))
                i += 1
            if len(bits) != 8 * (skip + per_line):
                sys.exit('run past the line at %d' % i)
            rows.append(bits)
        else:
            sys.exit('byte %02x unknown at %d' % (b, i))
    finish(rows)


def brother():
    i, rows = 0, []
    while i < len(data) and data[i] == 0:
        i += 1
    while i < len(data):
        b = data[i]
        if b == 0x1B:
            if data[i + 1] == ord('@'):
                i += 2
                continue
            if data[i + 1] != ord('i'):
                sys.exit('ESC %r unknown at %d' % (chr(data[i + 1]), i))
            c = chr(data[i + 2])
            i += 3
            if c in 'MKAa!':
                i += 1
            elif c == 'd':
                i += 2
            elif c == 'z':
                i += 10
            else:
                sys.exit('ESC i %r unknown at %d' % (c, i - 3))
        elif b == ord('M'):
            if data[i + 1] != 0:
                sys.exit('compression %d' % data[i + 1])
            i += 2
        elif b == ord('g'):
            n = data[i + 2]
            bits = []
            for byte in data[i + 3:i + 3 + n]:
                bits.extend((byte >> (7 - k)) & 1 for k in range(8))
            rows.append(bits[::-1])
            i += 3 + n
        elif b == ord('Z'):
            rows.append(None)
            i += 1
        elif b in (0x0C, 0x1A):
            width = max((len(r) for r in rows if r), default=0)
            rows = finish([r if r else [0] * width for r in rows])
            i += 1
        else:
            sys.exit('byte %02x unknown at %d' % (b, i))
    finish(rows)


{'dymo': dymo, 'brother': brother}[kind]()
if not labels:
    sys.exit('no label')
for n, rows in enumerate(labels):
    width = max(len(r) for r in rows)
    with open('%s-%d.pbm' % (out, n), 'wb') as f:
        f.write(b'P4\n%d %d\n' % (width, len(rows)))
        for r in rows:
            r = r + [0] * (width - len(r))
            f.write(bytes(sum(bit << (7 - k) for k, bit in enumerate(r[x:x + 8]))
                          for x in range(0, width, 8)))
    print('label %d %d %d' % (n, width, len(rows)))
