#!/usr/bin/env python3
"""Runs the benchmarks and their baselines in one go and writes the report.

  report.py BUILD_FOLDER PAGES_FOLDER OUT_FOLDER

Runs rules_bench (deckfetch's matcher, RE2, the GBK decoder), Python's re on
the same pages, and a 1 GiB download served by nginx on 127.0.0.1, fetched
by deckfetch's download path and by curl alternately. Prints one table of
medians and ratios and writes it, with a plot, to OUT_FOLDER/performance.md.
"""

import datetime
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RULES = ["last_page", "detail_link", "download_link", "title"]
SIZES = ["4k", "16k", "64k", "256k", "1m", "4m"]
BYTES = {"4k": 4 << 10, "16k": 16 << 10, "64k": 64 << 10, "256k": 256 << 10, "1m": 1 << 20, "4m": 4 << 20}
PYTHON_LIMIT = 30.0
DOWNLOAD_RUNS = 5


def log(*args):
    print(*args, file=sys.stderr, flush=True)


def run_rules_bench(build, pages):
    out = tempfile.mktemp(suffix=".json")
    subprocess.run([os.path.join(build, "bench", "rules_bench"), pages, "--benchmark_min_time=0.3",
                    "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true",
                    f"--benchmark_out={out}", "--benchmark_out_format=json"],
                   check=True, stdout=subprocess.DEVNULL)
    with open(out) as f:
        data = json.load(f)
    os.remove(out)
    seconds = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "median":
            scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
            seconds[b["run_name"]] = b["real_time"] * scale
    return seconds


def python_seconds(pages, page, rule, repeats=5):
    """Median seconds of Python's findall, or None past PYTHON_LIMIT."""
    try:
        done = subprocess.run([sys.executable, os.path.join(HERE, "python_rules.py"),
                               os.path.join(pages, page + ".txt"), rule, str(repeats)],
                              capture_output=True, text=True, timeout=PYTHON_LIMIT, check=True)
    except subprocess.TimeoutExpired:
        return None
    return float(done.stdout)


def timed(command):
    """Wall seconds and peak RSS (KiB) of `command`, from /usr/bin/time -v."""
    done = subprocess.run(["/usr/bin/time", "-v"] + command, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"{command[0]} failed: {done.stderr.split(chr(10) + chr(9))[0]}")
    wall = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (?:(\d+):)?(\d+):([\d.]+)", done.stderr)
    rss = re.search(r"Maximum resident set size \(kbytes\): (\d+)", done.stderr)
    seconds = int(wall.group(1) or 0) * 3600 + int(wall.group(2)) * 60 + float(wall.group(3))
    return seconds, int(rss.group(1))


def downloads(build):
    work = tempfile.mkdtemp(prefix="deckfetch-bench-")
    os.chmod(work, 0o755)  # nginx's workers drop root and must read the files
    nginx = None
    try:
        root = os.path.join(work, "www")
        os.makedirs(root)
        for name, mib in [("big.bin", 1024), ("small.bin", 64)]:
            subprocess.run(["head", "-c", f"{mib}M", "/dev/urandom"], check=True,
                           stdout=open(os.path.join(root, name), "wb"))
        port = free_port()
        conf = os.path.join(work, "nginx.conf")
        with open(conf, "w") as f:
            f.write(f"""worker_processes 1;
pid {work}/nginx.pid;
error_log {work}/error.log;
events {{ worker_connections 64; }}
http {{
  access_log off;
  sendfile on;
  client_body_temp_path {work}/tmp; proxy_temp_path {work}/tmp; fastcgi_temp_path {work}/tmp;
  uwsgi_temp_path {work}/tmp; scgi_temp_path {work}/tmp;
  server {{ listen 127.0.0.1:{port}; root {root}; }}
}}
""")
        nginx = subprocess.Popen(["nginx", "-c", conf, "-p", work, "-g", "daemon off;"])
        wait_for_port(port)
        folder = os.path.join(work, "out") + "/"
        os.makedirs(folder)
        env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
        os.environ.clear()
        os.environ.update(env)
        results = {"deckfetch": [], "curl": [], "deckfetch_small_rss": []}
        url = f"http://127.0.0.1:{port}/big.bin"
        for i in range(DOWNLOAD_RUNS):
            for who in ["deckfetch", "curl"]:
                target = os.path.join(folder, "bench.bin")
                command = ([os.path.join(build, "bench", "download_bench"), url, folder] if who == "deckfetch"
                           else ["curl", "-s", "-o", target, url])
                results[who].append(timed(command))
                if os.path.getsize(target) != 1 << 30:
                    raise RuntimeError(f"{who} stored {os.path.getsize(target)} bytes")
                os.remove(target)
            log(f"download run {i + 1}: deckfetch {results['deckfetch'][-1][0]:.2f} s, curl {results['curl'][-1][0]:.2f} s")
        _, small_rss = timed([os.path.join(build, "bench", "download_bench"),
                              f"http://127.0.0.1:{port}/small.bin", folder])
        results["deckfetch_small_rss"] = small_rss
        return results
    finally:
        if nginx:
            nginx.send_signal(signal.SIGQUIT)
            try:
                nginx.wait(timeout=10)
            except subprocess.TimeoutExpired:
                nginx.kill()
        shutil.rmtree(work, ignore_errors=True)


def free_port():
    import socket
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def wait_for_port(port):
    import socket
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
            return
        except OSError:
            time.sleep(0.1)
    raise RuntimeError("nginx did not start")


def plot(data, png):
    """Time against page size on hostile pages, log-log, from `data`."""
    columns = ["deckfetch, four rules", "RE2, four rules"] + [f"Python re, {r}" for r in RULES]
    plots = ", ".join(f"'{data}' using 1:{i + 2} with linespoints title '{c}'" for i, c in enumerate(columns))
    subprocess.run(["gnuplot"], input=f"""set terminal png size 900,600 noenhanced
set output '{png}'
set logscale xy
set datafile missing '?'
set xlabel 'page size (bytes, one line)'
set ylabel 'seconds per findall'
set title 'Hostile pages: openings that never complete'
set key right bottom
plot {plots}
""", text=True, check=True)


def fmt(seconds):
    if seconds is None:
        return f"> {PYTHON_LIMIT:.0f} s"
    for unit, scale in [("s", 1), ("ms", 1e-3), ("µs", 1e-6)]:
        if seconds >= scale:
            return f"{seconds / scale:.3g} {unit}"
    return f"{seconds * 1e9:.3g} ns"


def ratio(a, b):
    return "n/a" if a is None or b is None else f"{a / b:.3g}x"


def main():
    build, pages, out = sys.argv[1:4]
    os.makedirs(out, exist_ok=True)
    log("running rules_bench")
    ours = run_rules_bench(build, pages)
    lines = []
    verdicts = []

    # Realistic pages: all four rules together.
    lines += ["## Realistic pages: all four rules", "",
              "| page | deckfetch | Python re | RE2 | Python / deckfetch | RE2 / deckfetch |",
              "|---|---|---|---|---|---|"]
    for page in ["listing", "detail"]:
        mine = ours[f"deckfetch/{page}/all"]
        py = sum(python_seconds(pages, page, r) for r in RULES)
        r2 = sum(ours[f"re2/{page}/{r}"] for r in RULES)
        lines.append(f"| {page} ({os.path.getsize(os.path.join(pages, page + '.txt')) // 1000} KB) | {fmt(mine)} | "
                     f"{fmt(py)} | {fmt(r2)} | {ratio(py, mine)} | {ratio(r2, mine)} |")
        verdicts.append((f"realistic {page}: all four rules at least 10x faster than Python's re",
                         py / mine >= 10, f"{py / mine:.1f}x"))

    # Spanning pages: one match spans the whole line.
    lines += ["", "## Spanning pages (4 MB, one match per rule spans the line)", "",
              "| rule | deckfetch | Python re | RE2 | Python / deckfetch | RE2 / deckfetch |", "|---|---|---|---|---|---|"]
    for rule in RULES:
        mine = ours[f"deckfetch/spanning-4m/{rule}"]
        py = python_seconds(pages, "spanning-4m", rule, 3)
        r2 = ours[f"re2/spanning-4m/{rule}"]
        lines.append(f"| {rule} | {fmt(mine)} | {fmt(py)} | {fmt(r2)} | {ratio(py, mine)} | {ratio(r2, mine)} |")
        verdicts.append((f"spanning 4 MB, {rule}: faster than Python's re and RE2",
                         (py is None or py > mine) and r2 > mine, f"{ratio(py, mine)} and {ratio(r2, mine)}"))

    # Hostile pages: openings that never complete.
    log("running Python on hostile pages (each size until one passes 30 s)")
    python_hostile = {}
    for rule in RULES:
        for size in SIZES:
            seconds = python_seconds(pages, f"hostile-{size}", rule, 1)
            python_hostile[(rule, size)] = seconds
            log(f"  python {rule} {size}: {fmt(seconds)}")
            if seconds is None:
                break
    lines += ["", "## Hostile pages (one line of openings that never complete)", "",
              "| size | deckfetch, four rules | RE2, four rules | " + " | ".join(f"Python re, {r}" for r in RULES) + " |",
              "|---|---|---|" + "---|" * len(RULES)]
    for size in SIZES:
        mine = ours.get(f"deckfetch/hostile-{size}/all")
        r2 = sum(ours[f"re2/hostile-{size}/{r}"] for r in RULES) if mine is not None else None
        cells = []
        for rule in RULES:
            if (rule, size) in python_hostile:
                cells.append(fmt(python_hostile[(rule, size)]))
            else:
                cells.append("not run (a smaller size passed 30 s)")
        lines.append(f"| {size} | {fmt(mine) if mine else 'not run'} | {fmt(r2) if r2 else 'not run'} | "
                     + " | ".join(cells) + " |")
    per_byte_small = ours["deckfetch/hostile-64k/all"] / BYTES["64k"]
    per_byte_large = ours["deckfetch/hostile-4m/all"] / BYTES["4m"]
    growth = per_byte_large / per_byte_small
    verdicts.append(("hostile pages: time per byte at 4 MB at most 1.5x that at 64 KB", growth <= 1.5, f"{growth:.2f}x"))

    # GBK decoding.
    gbk = ours["gbk/page-1m"]
    gbk_rate = os.path.getsize(os.path.join(pages, "page-1m.gbk")) / gbk / 1e6
    lines += ["", "## GBK decoding", "", f"A 1 MB listing page decodes in {fmt(gbk)}: {gbk_rate:.0f} MB/s.", ""]
    verdicts.append(("GBK decoding at least 200 MB/s", gbk_rate >= 200, f"{gbk_rate:.0f} MB/s"))

    # Downloads.
    log("downloading 1 GiB from nginx, deckfetch and curl alternately")
    d = downloads(build)
    mine_s = statistics.median(s for s, _ in d["deckfetch"])
    curl_s = statistics.median(s for s, _ in d["curl"])
    mine_rss = max(r for _, r in d["deckfetch"])
    curl_rss = max(r for _, r in d["curl"])
    gib = 1 << 30
    lines += ["## Download of a 1 GiB file from nginx on 127.0.0.1", "",
              f"Medians of {DOWNLOAD_RUNS} runs each, taken alternately.", "",
              "| | wall time | throughput | peak RSS |", "|---|---|---|---|",
              f"| deckfetch download path | {mine_s:.2f} s | {gib / mine_s / 1e6:.0f} MB/s | {mine_rss / 1024:.1f} MiB |",
              f"| curl -s -o | {curl_s:.2f} s | {gib / curl_s / 1e6:.0f} MB/s | {curl_rss / 1024:.1f} MiB |",
              "", f"deckfetch's throughput is {curl_s / mine_s:.2f}x curl's. Its peak RSS for a 64 MiB file is "
              f"{d['deckfetch_small_rss'] / 1024:.1f} MiB, for 1 GiB {mine_rss / 1024:.1f} MiB.", ""]
    verdicts.append(("download throughput at least 0.95x curl's", curl_s / mine_s >= 0.95, f"{curl_s / mine_s:.2f}x"))
    verdicts.append(("download peak RSS at most 16 MiB for 1 GiB", mine_rss <= 16 * 1024, f"{mine_rss / 1024:.1f} MiB"))
    verdicts.append(("download peak RSS does not grow with the file (64 MiB vs 1 GiB)",
                     mine_rss <= d["deckfetch_small_rss"] * 1.1 + 1024, f"{d['deckfetch_small_rss'] / 1024:.1f} vs {mine_rss / 1024:.1f} MiB"))

    # Plot: time against page size on hostile pages, log-log.
    data = os.path.join(out, "performance-hostile.dat")
    with open(data, "w") as f:
        f.write("# bytes deckfetch_all re2_all " + " ".join(f"python_{r}" for r in RULES) + "\n")
        for size in SIZES:
            mine = ours.get(f"deckfetch/hostile-{size}/all")
            r2 = sum(ours[f"re2/hostile-{size}/{r}"] for r in RULES) if mine is not None else None
            py = [python_hostile.get((r, size)) for r in RULES]
            f.write(f"{BYTES[size]} {mine if mine else '?'} {r2 if r2 else '?'} "
                    + " ".join(str(p) if p else "?" for p in py) + "\n")
    plot(data, os.path.join(out, "performance-hostile.png"))

    now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    header = ["# Performance", "",
              f"Measured by `scripts/bench` on {now}, on a machine with {os.cpu_count()} cores "
              f"(shared, so single figures are noisy; all are medians). Baselines ran in the same run "
              f"on the same page files (bench/generate_pages.py): Python {sys.version.split()[0]}'s "
              f"`re.findall` and RE2 with the same four rules, and `curl -s -o`.", "",
              "## Targets", "", "| target | result | met |", "|---|---|---|"]
    header += [f"| {t} | {r} | {'yes' if ok else '**no**'} |" for t, ok, r in verdicts]
    header += ["", "![time against page size on hostile pages](performance-hostile.png)", ""]
    report = "\n".join(header + lines) + "\n"
    with open(os.path.join(out, "performance.md"), "w") as f:
        f.write(report)
    print(report)


if __name__ == "__main__":
    main()
