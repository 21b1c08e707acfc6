#!/usr/bin/env python3
"""Fits the JPEG cost model's prices to the calibration tool's runs.

    build/release/tools/jpeg_cost_calibration --runs 7 --csv > run1.csv   (a few runs)
    python3 tools/jpeg_cost_fit.py run1.csv run2.csv run3.csv

Each run is the tool's CSV: every file of the corpus at every scale, its time,
its time against the ordinary file of its picture (T) and the count of each
of the model's terms. The prices (tenths of a ns, kPrices in
platform/graphics/JpegCost.cpp) and the ordinary file's block constants
(kOrdinaryDetailBlock, kOrdinaryColourBlock) come from a linear programme:

- a file within 3 ordinary files' time must be charged at most
  JpegCost::kBudgetTimes ordinary files, and one past 5 more, each with a
  margin; how far rows sit past those lines, in units per ns, is minimised;
- every row's units per ns lies within --spread of every other's;
- a colour difference block of the ordinary file costs --colour times a
  detail block at least;
- each price moves from the one in JpegCost.cpp (--near) only as far as the
  runs ask: each ns it moves costs --weight of a row past a line, so that
  prices do not wander between fits that the runs leave open.

The ordinary file is estimated as JpegCost::ordinary does: the share of its
scans, its output and its blocks, each block (side + --side) / side times a
large picture's, side the shorter side of the picture, --smallest at least.
Prints the table and constants to paste, then, for each run, the spread and
the rows that break a promise. Needs Debian's python3-numpy and python3-scipy.
"""

import argparse
import csv
import math
import os
import re

import numpy as np
from scipy.optimize import linprog
from scipy.sparse import csr_matrix, hstack, identity, vstack

# The output terms: what JpegCost::ordinary counts of a file besides its
# scans and blocks.
OUTPUT = ("file", "output-block", "idct8", "idct4", "idct2", "buffered", "upsampled", "pixel", "cmyk-pixel",
          "ycck-pixel")
# The ordinary file's kinds of block (JpegCost::ordinary): one that carries
# the picture's detail, and a colour difference.
KINDS = 2
DETAIL, DIFFERENCE = range(KINDS)
# Each colour space's components: horizontal and vertical sampling, and the
# kind of its blocks.
LAYOUTS = {
    "grey": [(1, 1, DETAIL)],
    "ycc420": [(2, 2, DETAIL), (1, 1, DIFFERENCE), (1, 1, DIFFERENCE)],
    "ycc422": [(2, 1, DETAIL), (1, 1, DIFFERENCE), (1, 1, DIFFERENCE)],
    "ycc444": [(1, 1, DETAIL), (1, 1, DIFFERENCE), (1, 1, DIFFERENCE)],
    "ycc440": [(1, 2, DETAIL), (1, 1, DIFFERENCE), (1, 1, DIFFERENCE)],
    "ycc411": [(4, 1, DETAIL), (1, 1, DIFFERENCE), (1, 1, DIFFERENCE)],
    "rgb": [(1, 1, DETAIL)] * 3,
    "cmyk": [(1, 1, DETAIL)] * 4,
    "ycck": [(2, 2, DETAIL), (1, 1, DIFFERENCE), (1, 1, DIFFERENCE), (2, 2, DETAIL)],
}


def read_run(path):
    """The rows of one run: name, scale, ns, T and counts, and the term names."""
    with open(path) as f:
        lines = [line for line in f if line.strip() and not line.startswith("#")]
    reader = csv.reader(lines)
    header = next(reader)
    while header[0] != "name":
        header = next(reader)
    terms = header[11:]
    rows = []
    for s in reader:
        if len(s) < 11 or s[0] == "name":
            continue
        rows.append({"name": s[0], "scale": s[4], "ns": float(s[5]) * 1e6, "T": float(s[8]),
                     "counts": np.array([float(x) for x in s[11:]])})
    return terms, rows


def picture_of(name):
    """The colour space and picture size a corpus file's name gives."""
    parts = name.split("-")
    colour = next((p for p in parts if p in LAYOUTS), None)
    width, height = (int(x) for x in parts[-1].split("x"))
    return colour, width, height


def blocks_of(colour, width, height):
    """The picture's blocks of each kind."""
    layout = LAYOUTS[colour]
    most_h = max(h for h, _, _ in layout)
    most_v = max(v for _, v, _ in layout)
    blocks = [0] * KINDS
    for h, v, kind in layout:
        blocks[kind] += math.ceil(width * h / (most_h * 8)) * math.ceil(height * v / (most_v * 8))
    return blocks


def near_prices(path, terms):
    """The prices (in ns) of JpegCost.cpp at `path`, each term's and each kind
    of ordinary block's, in the order of the fit's variables; None for one it
    has not."""
    with open(path) as f:
        source = f.read()
    prices = {m.group(1): int(m.group(2)) / 10 for m in re.finditer(r'\{JpegCost::k\w+, "([\w-]+)", (\d+)\}', source)}
    near = [prices.get(t) for t in terms]
    for name in ("Detail", "Colour"):
        m = re.search(r"kOrdinary%sBlock = (\d+);" % name, source)
        near.append(int(m.group(1)) / 10 if m else None)
    return near


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("runs", nargs="+", help="the calibration tool's CSV, one for each run")
    parser.add_argument("--share", type=float, default=0.8, help="of the ordinary estimate counted (0.8)")
    parser.add_argument("--side", type=float, default=35, help="kOrdinarySide (35)")
    parser.add_argument("--smallest", type=float, default=48, help="kOrdinarySmallestSide (48)")
    parser.add_argument("--spread", type=float, default=2.6, help="largest units per ns over smallest (2.6)")
    parser.add_argument("--margin", type=float, default=1.08, help="kept from either promise's line (1.08)")
    parser.add_argument("--colour", type=float, default=0.4, help="colour block at least this of a detail block")
    parser.add_argument("--near", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform",
                                                       "graphics", "JpegCost.cpp"),
                        help="the JpegCost.cpp whose prices to stay near (the project's)")
    parser.add_argument("--weight", type=float, default=0.001, help="of a row past a line, each ns moved (0.001)")
    parser.add_argument("--budget-times", type=float, default=5, help="JpegCost::kBudgetTimes (5)")
    args = parser.parse_args()

    runs = [read_run(path) for path in args.runs]
    terms = runs[0][0]
    if any(t != terms for t, _ in runs):
        raise SystemExit("the runs count different terms: run the tool of one build")
    index = {t: i for i, t in enumerate(terms)}
    output_mask = np.array([1.0 if t in OUTPUT else 0.0 for t in terms])

    # Each row with an ordinary file: counts, time, T, and the ordinary
    # estimate's parts (counted terms, blocks of each kind).
    counts, ns, times, ordinary_terms, ordinary_blocks, labels = [], [], [], [], [], []
    for run, (_, rows) in enumerate(runs):
        ordinary = {}
        for r in rows:
            if r["name"].startswith("ordinary-"):
                ordinary[(r["name"], r["scale"])] = r
        for r in rows:
            colour, width, height = picture_of(r["name"])
            o = ordinary.get(("ordinary-%s-%dx%d" % (colour, width, height), r["scale"])) if colour else None
            if o is None:
                continue
            side = max(args.smallest, min(width, height))
            factor = (side + args.side) / side
            blocks = blocks_of(colour, width, height)
            parts = o["counts"] * output_mask
            scans = o["counts"][index["scan"]]
            parts[index["scan"]] += scans
            parts[index["huffman-table"]] += scans
            counts.append(r["counts"])
            ns.append(r["ns"])
            times.append(r["T"])
            ordinary_terms.append(parts)
            ordinary_blocks.append([b * factor for b in blocks])
            labels.append((run, r["name"], r["scale"]))
    X = np.array(counts)
    ns = np.array(ns)
    times = np.array(times)
    n, nt = X.shape
    # The budget of each row, linear in the variables (prices, then the
    # block constants): times * share * (ordinary terms . prices + blocks).
    B = args.budget_times * args.share * np.hstack([np.array(ordinary_terms), np.array(ordinary_blocks)])
    U = np.hstack([X, np.zeros((n, KINDS))])
    honest, costly = times <= 3, times > 5
    nv = nt + KINDS
    nh, nc = int(honest.sum()), int(costly.sum())
    # Past a line, in units per ns: honest rows charged over their budget
    # (less a margin), costly ones under it (plus a margin).
    over = csr_matrix((U[honest] - B[honest] / args.margin) / ns[honest, None])
    under = csr_matrix((B[costly] * args.margin - U[costly]) / ns[costly, None])
    rate = csr_matrix(X / ns[:, None])
    zeros = lambda rows, cols: csr_matrix((rows, cols))
    A = vstack([
        hstack([over, -identity(nh), zeros(nh, nc)]),
        hstack([under, zeros(nc, nh), -identity(nc)]),
        hstack([-rate, zeros(n, KINDS + nh + nc)]),  # units per ns at least 1
        hstack([rate, zeros(n, KINDS + nh + nc)]),  # and at most the spread
        csr_matrix(([args.colour, -1.0], ([0, 0], [nt + DETAIL, nt + DIFFERENCE])), shape=(1, nv + nh + nc)),
    ]).tocsr()
    b = np.concatenate([np.zeros(nh + nc), -np.ones(n), args.spread * np.ones(n), [0.0]])
    cost = np.concatenate([np.zeros(nv), np.ones(nh + nc)])
    # How far each price (in ns) lies from the one it had: a variable at
    # least as large as the move either way, at --weight each.
    near = near_prices(args.near, terms)
    moves = [(i, price) for i, price in enumerate(near) if price is not None]
    step = np.zeros((2 * len(moves), nv + nh + nc + len(moves)))
    for j, (i, price) in enumerate(moves):
        step[2 * j, [i, nv + nh + nc + j]] = [1, -1]
        step[2 * j + 1, [i, nv + nh + nc + j]] = [-1, -1]
    A = vstack([hstack([A, zeros(A.shape[0], len(moves))]), csr_matrix(step)]).tocsr()
    b = np.concatenate([b, [x for _, price in moves for x in (price, -price)]])
    cost = np.concatenate([cost, args.weight * np.ones(len(moves))])
    result = linprog(cost, A_ub=A, b_ub=b, bounds=[(0, None)] * len(cost), method="highs")
    if result.status != 0:
        raise SystemExit("no prices within the spread: " + result.message)
    v = result.x[:nv]
    # The units found are about a ns; the model's are tenths of one.
    prices = {t: round(v[i] * 10) for i, t in enumerate(terms)}
    block_prices = [round(x * 10) for x in v[nt:]]

    enum = {"smooth": "SmoothBlock"}  # where the enumerator's name is not the term's
    for t in terms:
        name = enum.get(t, "".join(w.capitalize() for w in t.split("-")))
        print('    {JpegCost::k%s, "%s", %d},' % (name, t, prices[t]))
    for kind, name in ((DETAIL, "Detail"), (DIFFERENCE, "Colour")):
        print("constexpr int64_t kOrdinary%sBlock = %d;" % (name, block_prices[kind]))
    print("constexpr int64_t kOrdinaryShare = %d;" % round(args.share * 100))

    # Each run at the rounded prices.
    p = np.array([prices[t] for t in terms] + block_prices, dtype=float)
    units, budget = U @ p, B @ p
    for run, path in enumerate(args.runs):
        mine = np.array([label[0] == run for label in labels])
        per_ns = units[mine] / ns[mine]
        refused = mine & honest & (units > budget)
        accepted = mine & costly & (units <= budget)
        print("%s: spread %.2f, %d rows break a promise (%d refused, %d accepted)" %
              (path, per_ns.max() / per_ns.min(), refused.sum() + accepted.sum(), refused.sum(), accepted.sum()))
        for i in np.where(refused | accepted)[0]:
            print("  %s %s: %.2f ordinary files' time, charged %.2f" %
                  (labels[i][1], labels[i][2], times[i], units[i] / budget[i] * args.budget_times))


if __name__ == "__main__":
    main()
