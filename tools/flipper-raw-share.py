#!/usr/bin/env python3
"""The share of real raw captures Tavrel names a protocol for (not run in CI).

Draws a fixed sample of the raw entries (`type: raw`, with `frequency` and `data`) of a
Flipper-IRDB clone, writes them into one Flipper file, decodes it with tavrel-cli and prints
how many got a protocol. The sample depends only on the clone's commit: the raw entries are
listed file by file in the order of their paths, and drawn with a fixed seed.

  tools/flipper-raw-share.py --git-dir /path/to/Flipper-IRDB/.git --cli build/cli/tavrel-cli
  tools/flipper-raw-share.py ... --misses 40    # also lists 40 captures named no protocol
  tools/flipper-raw-share.py ... --protocols    # and how many captures each protocol names
"""

import argparse
import collections
import json
import random
import subprocess
import sys
import tempfile

SAMPLE = 3000
SEED = 1


def ir_files(git_dir):
    listing = subprocess.run(
        ["git", "--git-dir", git_dir, "ls-tree", "-r", "HEAD"],
        check=True, capture_output=True, text=True).stdout
    files = []
    for line in listing.splitlines():
        meta, path = line.split("\t", 1)
        if path.endswith(".ir"):
            files.append((path, meta.split()[2]))
    return sorted(files)


def blobs(git_dir, files):
    """The text of each file, read through one git cat-file."""
    request = "".join(sha + "\n" for _, sha in files).encode()
    out = subprocess.run(["git", "--git-dir", git_dir, "cat-file", "--batch"],
                         input=request, check=True, capture_output=True).stdout
    pos = 0
    for path, _ in files:
        header_end = out.index(b"\n", pos)
        size = int(out[pos:header_end].split()[2])
        body = out[header_end + 1:header_end + 1 + size]
        pos = header_end + 1 + size + 1
        yield path, body.decode("utf-8", "replace")


def raw_entries(path, text):
    entry = {}
    for line in text.splitlines() + ["#"]:
        line = line.strip()
        if line.startswith("#"):
            if entry.get("type") == "raw" and "frequency" in entry and "data" in entry:
                yield {"file": path, "name": entry.get("name", ""),
                       "frequency": entry["frequency"], "data": entry["data"]}
            entry = {}
            continue
        key, sep, value = line.partition(":")
        if sep:
            entry[key.strip()] = value.strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--git-dir", required=True)
    parser.add_argument("--cli", default="build/cli/tavrel-cli")
    parser.add_argument("--misses", type=int, default=0)
    parser.add_argument("--protocols", action="store_true")
    parser.add_argument("--sample", type=int, default=SAMPLE,
                        help=f"how many captures to draw (default {SAMPLE}, the figure quoted)")
    args = parser.parse_args()

    entries = []
    for path, text in blobs(args.git_dir, ir_files(args.git_dir)):
        entries.extend(raw_entries(path, text))
    sample = random.Random(SEED).sample(entries, min(args.sample, len(entries)))

    with tempfile.NamedTemporaryFile("w", suffix=".ir") as out:
        out.write("Filetype: IR signals file\nVersion: 1\n")
        for k, e in enumerate(sample):
            out.write(f"#\nname: c{k}\ntype: raw\nfrequency: {e['frequency']}\n"
                      f"duty_cycle: 0.330000\ndata: {e['data']}\n")
        out.flush()
        run = subprocess.run([args.cli, "decode", out.name, "--format", "json"],
                             capture_output=True, text=True)
    named = {}
    for line in run.stdout.splitlines():
        obj = json.loads(line)
        if "decodes" in obj and obj.get("name", "").startswith("c"):
            # One code, or codes one after another (a two-part key's frames).
            named[int(obj["name"][1:])] = obj["decodes"] or obj.get("parts", [])
    read = len(named)
    hits = sum(1 for d in named.values() if d)
    commit = subprocess.run(["git", "--git-dir", args.git_dir, "rev-parse", "HEAD"],
                            capture_output=True, text=True).stdout.strip()
    print(f"Flipper-IRDB {commit[:12]}: {len(entries)} raw captures, a sample of "
          f"{len(sample)} (seed {SEED}); {read} read, a protocol named for {hits} "
          f"({100.0 * hits / max(1, len(sample)):.1f} %)")
    if args.protocols:
        count = collections.Counter(d[0]["protocol"] for d in named.values() if d)
        for name, n in count.most_common():
            print(f"  {name:20} {n}")
    shown = 0
    for k, e in enumerate(sample):
        if shown >= args.misses:
            break
        if not named.get(k):
            shown += 1
            print(f"miss: {e['file']}: {e['name']}: {e['frequency']} Hz: {e['data']}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
