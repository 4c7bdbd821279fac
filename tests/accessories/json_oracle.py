#!/usr/bin/env python3
"""Reference reading of JSON texts for the codec's tests.

  json_oracle.py verdict FILE...   one line per file: "accept" or "reject"
  json_oracle.py equal A B [A B]... one line per pair: "equal" or "differ ..."

A text is read strictly: UTF-8 without a byte-order mark, no NaN or Infinity.
Two texts are equal when they read to the same values with objects as
ordered lists of members, the same kinds (an integer is not a real), and
integers compared modulo 2^64 (the codec keeps every integer in 64 bits).
"""
import json
import sys


def _refuse_constant(name):
    raise ValueError("constant " + name)


def read(data, errors="strict"):
    return json.loads(data.decode("utf-8", errors),
                      object_pairs_hook=lambda pairs: ("object", pairs),
                      parse_constant=_refuse_constant)


def same(a, b):
    if isinstance(a, bool) or isinstance(b, bool) or a is None or b is None:
        return type(a) is type(b) and a == b
    if isinstance(a, int) and isinstance(b, int):
        return (a - b) % (1 << 64) == 0
    if isinstance(a, float) and isinstance(b, float):
        return a == b
    if isinstance(a, str) and isinstance(b, str):
        return a == b
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, tuple) and isinstance(b, tuple):
        pa, pb = a[1], b[1]
        return len(pa) == len(pb) and all(ka == kb and same(va, vb)
                                          for (ka, va), (kb, vb) in zip(pa, pb))
    return False


def main(argv):
    if len(argv) >= 2 and argv[1] == "verdict":
        for name in argv[2:]:
            with open(name, "rb") as f:
                data = f.read()
            try:
                read(data)
                print("accept")
            except (ValueError, RecursionError):
                print("reject")
        return 0
    if len(argv) >= 2 and argv[1] == "equal" and len(argv) % 2 == 0:
        for i in range(2, len(argv), 2):
            with open(argv[i], "rb") as f:
                a = f.read()
            with open(argv[i + 1], "rb") as f:
                b = f.read()
            try:
                va = read(a, "surrogateescape")
                vb = read(b, "surrogateescape")
            except (ValueError, RecursionError) as e:
                print("differ unreadable: " + str(e).replace("\n", " "))
                continue
            print("equal" if same(va, vb) else "differ %r %r" % (va, vb))
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
