#!/usr/bin/env python3
"""Reference results for the authentication and digest tests.

  crypto_oracle.py FILE   reads one request a line, answers one line each:
    pow B E M   -> B^E mod M (Python's pow)
    inv E N     -> E^-1 mod N, or "none" where no inverse exists
    sha1 HEX    -> the SHA-1 of the bytes HEX (hashlib; "-" for no bytes)
"""
import hashlib
import sys


def answer(words):
    if words[0] == "pow":
        b, e, m = (int(w) for w in words[1:4])
        return str(pow(b, e, m))
    if words[0] == "inv":
        e, n = int(words[1]), int(words[2])
        try:
            return str(pow(e, -1, n))
        except ValueError:
            return "none"
    if words[0] == "sha1":
        data = b"" if words[1] == "-" else bytes.fromhex(words[1])
        return hashlib.sha1(data).hexdigest()
    raise ValueError("unknown request " + words[0])


def main(argv):
    with open(argv[1]) as f:
        for line in f:
            if line.strip():
                print(answer(line.split()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
