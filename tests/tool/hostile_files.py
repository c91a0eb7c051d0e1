#!/usr/bin/env python3
"""Makes resource files of shapes that would make a careless checker
quadratic, at a given scale, and times `talvane check` and `talvane dump`
on each (median of 3 runs, and the peak memory).

    tests/tool/hostile_files.py TOOL FOLDER SCALE [SCALE...]

SCALE 1 is a million entries or headers, and lines of 100 MB; run it at two
scales (0.5 1) to see the time grow with the file, not faster.

Then `talvane compare FILE FILE` on the shapes that would make a careless
comparison quadratic, each at two sizes of its own, the second twice the
first, with the ratio of their times (about 2 when linear, 4 when not):
ids that are all multiples of the bucket count that libstdc++ gives a hash
table reserved for as many entries (its hash of an integer is the integer),
and a placeholder of a high position in every text.
"""
import os
import subprocess
import sys
import time

SHAPES = {
    "one_entry_sections": lambda n, big: "".join(f"[S{i}]\n1=x\n" for i in range(n)),
    "headers_without_entries": lambda n, big: "".join(f"[S{i}]\n" for i in range(n)) + "[S]\n1=x\n",
    "one_id_repeated": lambda n, big: "[M]\n" + "1=x\n" * n,
    "ids_falling": lambda n, big: "[M]\n" + "".join(f"{n - i}=x\n" for i in range(n)),
    "ids_step_1000": lambda n, big: "[M]\n" + "".join(f"{i * 1000}=x\n" for i in range(n)),
    "one_long_line": lambda n, big: "[M]\n1= " + "a" * big + " \n",
    "long_section_name": lambda n, big: "[ " + "s" * big + " ]\n1=x\n",
}

# libstdc++'s bucket count after reserve(n): ids k * BUCKETS[n] for k = 1..n
# all share bucket 0 there. Larger n would take ids past 32 bits.
BUCKETS = {30000: 30727, 60000: 62233}

COMPARE_SHAPES = {
    "ids_multiples_of_buckets": (
        (30000, 60000), lambda n: "[M]\n" + "".join(f"{k * BUCKETS[n]}=b\n" for k in range(1, n + 1))),
    "placeholder_4096": (
        (50000, 100000), lambda n: "[M]\n" + "".join(f"{k}=%4096$d\n" for k in range(1, n + 1))),
}


def timed(command):
    """Median wall time of 3 runs, and the largest peak resident set (KiB)."""
    times, peak = [], 0
    for _ in range(3):
        start = time.perf_counter()
        result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
        times.append(time.perf_counter() - start)
        peak = max(peak, int(result.stderr.decode().strip().splitlines()[-1]))
    return sorted(times)[1], peak


def main():
    tool, folder, scales = sys.argv[1], sys.argv[2], [float(s) for s in sys.argv[3:]]
    os.makedirs(folder, exist_ok=True)
    print("shape,scale,bytes,check_s,check_peak_kib,dump_s,dump_peak_kib")
    for name, make in SHAPES.items():
        for scale in scales:
            path = os.path.join(folder, f"{name}_{scale}.txt")
            with open(path, "w") as out:
                out.write(make(int(1_000_000 * scale), int(100_000_000 * scale)))
            check = timed([tool, "check", path])
            dump = timed([tool, "dump", path])
            print(f"{name},{scale},{os.path.getsize(path)},{check[0]:.3f},{check[1]},{dump[0]:.3f},{dump[1]}",
                  flush=True)
            os.remove(path)
    print("shape,entries,compare_s,compare_peak_kib,ratio")
    for name, (sizes, make) in COMPARE_SHAPES.items():
        previous = None
        for n in sizes:
            path = os.path.join(folder, f"{name}_{n}.txt")
            with open(path, "w") as out:
                out.write(make(n))
            seconds, peak = timed([tool, "compare", path, path, "--quiet"])
            ratio = f"{seconds / previous:.2f}" if previous else ""
            print(f"{name},{n},{seconds:.3f},{peak},{ratio}", flush=True)
            previous = seconds
            os.remove(path)


if __name__ == "__main__":
    main()
