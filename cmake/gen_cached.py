"""Runs a build step's generator once for every build tree that shares a cache.

usage: gen_cached.py --cache DIR --tree BINARY_DIR [--output FILE]...
                     [--input FILE]... [--module NAME]... -- COMMAND...

The test command builds several trees of one checkout at the same time, and
each would run the same slow generators (the font faces, the language
texts, the icons) on the same inputs. Here the outputs of a run are kept in
DIR under a key, and a tree whose key is already there copies them instead
of running COMMAND. The key is a hash of:
  - the command, with BINARY_DIR replaced by a placeholder (every tree puts
    its outputs under its own folder);
  - the contents of every file the command names and of every --input (the
    generator script itself, the modules it imports, files it reads from
    fixed places), and the files under every source folder it names;
  - the interpreter's version and that of every --module it imports.
Trees that need the same key at once take turns on a lock file: the first
runs the command, the others then copy. Outputs are written under a
temporary name and renamed, so a tree never sees half a file; an output that
holds the same bytes already is left untouched, as the generators
themselves do. An output that names its own tree's folder is never shared.
A failing command leaves nothing in the cache.
"""
import argparse
import fcntl
import hashlib
import importlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

# Entries not used for this long are removed when a new one is stored.
STALE_SECONDS = 14 * 24 * 3600


def hash_file(digest, path):
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)


def key_of(args, command):
    tree = os.path.abspath(args.tree)
    outputs = {os.path.abspath(p) for p in args.output}
    digest = hashlib.sha256()

    def add(*words):
        for word in words:
            data = word.encode("utf-8", "surrogateescape")
            digest.update(b"%d:" % len(data))
            digest.update(data)

    def inside_tree(path):
        return path == tree or path.startswith(tree + os.sep)

    def add_contents(path):
        if os.path.isfile(path):
            add("file", path)
            hash_file(digest, path)
        elif os.path.isdir(path):
            add("folder", path)
            for top, dirs, files in os.walk(path):
                # Python's byte code of an imported module appears once a
                # generator has run: it is not an input.
                dirs[:] = sorted(d for d in dirs if d != "__pycache__")
                for name in sorted(files):
                    full = os.path.join(top, name)
                    add("entry", os.path.relpath(full, path))
                    hash_file(digest, full)
        else:
            add("missing", path)

    add("gen_cached 1", sys.version, os.path.realpath(sys.executable))
    for name in args.module:
        module = importlib.import_module(name)
        add("module", name, str(getattr(module, "__version__", "")))
    add("outputs", *sorted(os.path.relpath(p, tree) for p in outputs))
    add("command")
    for word in command:
        full = os.path.abspath(word) if os.sep in word else None
        if full and inside_tree(full):
            add("tree", os.path.relpath(full, tree))
        else:
            add("word", word)
        # A file of the tree another step made is an input; a folder of the
        # tree is where outputs go.
        if full and full not in outputs and (os.path.isfile(full) or not inside_tree(full)):
            add_contents(full)
    for path in args.input:
        full = os.path.abspath(path)
        add("input", os.path.relpath(full, tree) if inside_tree(full) else full)
        add_contents(full)
    return digest.hexdigest()


def names_tree(path, tree):
    with open(path, "rb") as f:
        return tree.encode("utf-8", "surrogateescape") in f.read()


def same_bytes(a, b):
    if not os.path.isfile(b) or os.path.getsize(a) != os.path.getsize(b):
        return False
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()


def copy_in(src, dst):
    if same_bytes(src, dst):
        return
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    fd, tmp = tempfile.mkstemp(dir=os.path.dirname(dst), prefix=".gen_cached.")
    os.close(fd)
    try:
        shutil.copyfile(src, tmp)
        shutil.copymode(src, tmp)
        os.replace(tmp, dst)
    except BaseException:
        os.unlink(tmp)
        raise


def prune(cache, keep):
    now = time.time()
    for name in os.listdir(cache):
        path = os.path.join(cache, name)
        # Lock files stay: a run may be waiting on one.
        if name == keep or not os.path.isdir(path):
            continue
        try:
            if now - os.path.getmtime(path) > STALE_SECONDS:
                shutil.rmtree(path, ignore_errors=True)
        except OSError:
            pass


def store(cache, key, outputs):
    staging = tempfile.mkdtemp(dir=cache, prefix=".new.")
    try:
        for i, path in enumerate(outputs):
            shutil.copyfile(path, os.path.join(staging, str(i)))
            shutil.copymode(path, os.path.join(staging, str(i)))
        os.rename(staging, os.path.join(cache, key))
    except BaseException:
        shutil.rmtree(staging, ignore_errors=True)
        # Another run stored the same outputs first.
        if not os.path.isdir(os.path.join(cache, key)):
            raise


def main(argv):
    if "--" not in argv:
        print("gen_cached.py: no command after --", file=sys.stderr)
        return 2
    split = argv.index("--")
    parser = argparse.ArgumentParser(prog="gen_cached.py")
    parser.add_argument("--cache", required=True)
    parser.add_argument("--tree", required=True)
    parser.add_argument("--output", action="append", default=[])
    parser.add_argument("--input", action="append", default=[])
    parser.add_argument("--module", action="append", default=[])
    args = parser.parse_args(argv[1:split])
    command = argv[split + 1:]
    if not command or not args.output:
        print("gen_cached.py: a command and its outputs are needed", file=sys.stderr)
        return 2

    cache = os.path.abspath(args.cache)
    tree = os.path.abspath(args.tree)
    os.makedirs(cache, exist_ok=True)
    key = key_of(args, command)
    entry = os.path.join(cache, key)
    if not os.path.isdir(entry):
        with open(entry + ".lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if not os.path.isdir(entry):
                rc = subprocess.call(command)
                if rc != 0:
                    return rc
                for path in args.output:
                    if not os.path.isfile(path):
                        print("gen_cached.py: %s was not made" % path, file=sys.stderr)
                        return 1
                if not any(names_tree(p, tree) for p in args.output):
                    store(cache, key, args.output)
                    prune(cache, key)
                return 0
    # Marks the entry as used, for the pruning.
    os.utime(entry)
    for i, path in enumerate(args.output):
        copy_in(os.path.join(entry, str(i)), path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
