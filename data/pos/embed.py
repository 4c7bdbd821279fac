#!/usr/bin/env python3
"""Turns a data file into the bytes of a C++ array initialiser (an .inc file
that the player includes between braces): embed.py SOURCE OUTPUT"""
import sys


def main(argv):
    data = open(argv[1], 'rb').read()
    lines = []
    for i in range(0, len(data), 16):
        lines.append(''.join('0x%02X, ' % b for b in data[i:i + 16]).rstrip())
    text = '// Generated from %s; do not edit.\n%s\n' % (argv[1].split('/')[-1], '\n'.join(lines))
    try:
        if open(argv[2]).read() == text:
            return 0
    except OSError:
        pass
    open(argv[2], 'w').write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
