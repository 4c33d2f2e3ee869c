#!/usr/bin/env bash
# Converting a list of 1,000 real Pronto codes to a LIRC remote, as whole processes:
# `tavrel-cli convert --to lirc` against LIRC's own pronto2lirc (package lirc), run by turns
# on the same list in one run of this script, each run's CPU time (user and system, from the
# kernel's accounting of the ended process) taken. Prints each side's median, the median of
# the pair ratios and the target (Tavrel at most a tenth of pronto2lirc's time).
#   tools/bench-convert.sh BUILD [ROUNDS]
set -euo pipefail
build="$1"
rounds="${2:-10}"
root="$(cd "$(dirname "$0")/.." && pwd)"
cli="$(cd "$build" && pwd)/cli/tavrel-cli"
pronto2lirc="$(command -v pronto2lirc || true)"
if [ -z "$pronto2lirc" ]; then
    echo "pronto2lirc not found: install the lirc package (tools/install-deps.sh)" >&2
    exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 - "$root/tests/data/pronto_corpus.tsv" "$work" "$cli" "$pronto2lirc" "$rounds" <<'EOF'
import os, re, statistics, subprocess, sys, time

corpus, work, cli, pronto2lirc, rounds = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])

# The learned codes of the corpus that both programs read: words of four hex digits, the
# header's pair counts matching the words (pronto2lirc stops at any other).
codes = []
with open(corpus) as lines:
    next(lines)
    for line in lines:
        kind, _, _, pronto = line.rstrip("\n").split("\t")[:4]
        words = pronto.split()
        if kind != "learned" or not all(re.fullmatch("[0-9A-Fa-f]{4}", w) for w in words):
            continue
        if words[0] == "0000" and len(words) == 4 + 2 * (int(words[2], 16) + int(words[3], 16)):
            codes.append(pronto)
listing = os.path.join(work, "codes.txt")
with open(listing, "w") as out:
    for i in range(1000):
        out.write("code_%d: %s\n" % (i, codes[i % len(codes)]))

def run(argv, output=None):
    """CPU seconds (user and system) and wall seconds of one whole process."""
    began = time.perf_counter()
    out = open(os.path.join(work, output), "w") if output else subprocess.DEVNULL
    child = subprocess.Popen(argv, cwd=work, stdout=out, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - began
    if output:
        out.close()
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit("%s failed with status %d" % (argv[0], child.returncode))
    return usage.ru_utime + usage.ru_stime, wall

# One NEC device's 1,000 codes (D=4, F=0..255 in turn, as `render` makes them): a protocol
# remote, which LIRC reads back in full.
render = subprocess.run([cli, "render", "--input", "-"], cwd=work, check=True, capture_output=True,
                        text=True, input="".join("F%d: NEC1 D=4 F=%d\n" % (f, f) for f in range(256)))
nec = [line.split(": ", 1)[1] for line in render.stdout.splitlines()]
with open(os.path.join(work, "nec.txt"), "w") as out:
    for i in range(1000):
        out.write("code_%d: %s\n" % (i, nec[i % len(nec)]))

def count(name):
    """The codes of a LIRC file: raw ones ("name code_7") and protocol ones ("code_7 0x...")."""
    with open(os.path.join(work, name)) as f:
        return sum(1 for line in f if re.match(r"\s*(name\s+)?code_\d+\b", line))

ms = lambda runs, k: 1000 * statistics.median(r[k] for r in runs)
print("machine: %d cores, load %s" % (os.cpu_count(), " ".join(open("/proc/loadavg").read().split()[:3])))
for listing, what in (("codes.txt", "1000 Pronto codes (%d distinct from tests/data/pronto_corpus.tsv)" % len(codes)),
                      ("nec.txt", "1000 Pronto codes of one NEC device (NEC1 D=4, 256 distinct)")):
    # `tavrel-cli convert --to lirc codes.txt > tavrel.conf`, as the README has it;
    # pronto2lirc writes lircd.conf in its folder.
    tavrel_argv = [cli, "convert", "--to", "lirc", listing]
    lirc_argv = [pronto2lirc, listing]
    run(tavrel_argv, "tavrel.conf"), run(lirc_argv)  # the page cache warmed for both
    tavrel, lirc, ratios = [], [], []
    for _ in range(rounds):
        t = run(tavrel_argv, "tavrel.conf")
        l = run(lirc_argv)
        tavrel.append(t)
        lirc.append(l)
        ratios.append(t[0] / l[0] if l[0] > 0 else float("inf"))
    ratio = statistics.median(ratios)
    print("%s to a LIRC remote, %d rounds each, by turns" % (what, rounds))
    print("  tavrel-cli convert --to lirc: CPU %.2f ms, wall %.2f ms (%d codes written)"
          % (ms(tavrel, 0), ms(tavrel, 1), count("tavrel.conf")))
    print("  pronto2lirc:                  CPU %.2f ms, wall %.2f ms (%d codes written)"
          % (ms(lirc, 0), ms(lirc, 1), count("lircd.conf")))
    print("  CPU ratio %.3f (%.3f to %.3f; target <= 0.100: %s)"
          % (ratio, min(ratios), max(ratios), "met" if ratio <= 0.1 else "NOT met"))
EOF
