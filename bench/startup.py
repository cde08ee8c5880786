#!/usr/bin/env python3
"""Start-up of `quillo serve` with many stored documents: the time from starting the process
to its first page (GET /?token=..., the main screen's HTML) and to the main screen's first
answer (POST /api/start, which loads the documents), and the resident memory then.

usage: bench/startup.py [--quillo build/quillo] [--documents 1000] [--runs 7]

The data directory gets DOCUMENTS stored documents written by `quillo model` (kept in the
build folder for the next run). Prints the median and the slowest of the runs; resident
memory is VmRSS of /proc/PID/status after the first answer, and VmHWM, its peak.
Targets: first page within 100 ms, resident memory under 50 MB.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def document_text(i):
    """The shapes of the drawer benchmarks: terms, equations, fractions and systems."""
    return [f"3*x^2+{i}*x-7", f"(x+{i})^2=4*x", f"{i}/(x+1)+1/2", f"x+y={i}_x-y=1"][i % 4]


def documents_file(quillo, count):
    kept = os.path.join(os.path.dirname(os.path.abspath(quillo)), f"bench-documents-{count}.xml")
    if os.path.exists(kept):
        return kept
    def model(i):
        return subprocess.run([quillo, "model", document_text(i)], check=True,
                              capture_output=True, text=True).stdout.strip()
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        models = list(pool.map(model, range(count)))
    with open(kept, "w", encoding="utf-8") as f:
        f.write("\n".join(models))
    return kept


def request(port, head, body=b""):
    """One request on a new connection; the status, or None when nothing answers yet."""
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
            s.sendall(head.encode() + body)
            data = b""
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                data += chunk
    except OSError:
        return None
    m = re.match(rb"HTTP/1\.[01] (\d+)", data)
    return int(m.group(1)) if m else None


def memory(pid):
    fields = {}
    with open(f"/proc/{pid}/status", encoding="ascii") as f:
        for line in f:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                fields[key] = int(value.split()[0]) / 1024  # kB to MiB
    return fields


def one_run(quillo, models):
    data = tempfile.mkdtemp(prefix="quillo-startup-")
    runtime = tempfile.mkdtemp(prefix="quillo-startup-run-")
    try:
        shutil.copy(models, os.path.join(data, "MODELS.xml"))
        env = dict(os.environ, QUILLO_DATA_DIR=data, XDG_RUNTIME_DIR=runtime)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        start = time.perf_counter()
        proc = subprocess.Popen([quillo, "serve", "--no-browser", "--port", "0"], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        try:
            line = proc.stdout.readline()
            m = re.search(r"http://127\.0\.0\.1:(\d+)/\?token=(\w+)", line)
            if not m:
                sys.exit(f"startup: no address from quillo serve: {line!r}")
            port, token = int(m.group(1)), m.group(2)
            address = time.perf_counter() - start
            host = f"Host: 127.0.0.1:{port}\r\n"
            page = f"GET /?token={token} HTTP/1.1\r\n{host}Connection: close\r\n\r\n"
            while request(port, page) != 200:
                if proc.poll() is not None or time.perf_counter() - start > 30:
                    sys.exit("startup: quillo serve gave no first page")
                time.sleep(0.001)
            first_page = time.perf_counter() - start
            body = json.dumps({"width": 390, "language": "en", "lineWidth": 360}).encode()
            post = (f"POST /api/start HTTP/1.1\r\n{host}Origin: http://127.0.0.1:{port}\r\n"
                    f"Cookie: quillo_token_{port}={token}\r\n"
                    f"Content-Type: application/json\r\nContent-Length: {len(body)}\r\n"
                    f"Connection: close\r\n\r\n")
            status = request(port, post, body)
            if status != 200:
                sys.exit(f"startup: /api/start answered {status}")
            first_answer = time.perf_counter() - start
            mem = memory(proc.pid)
        finally:
            proc.terminate()
            proc.wait(timeout=30)
        return {"address": address, "page": first_page, "answer": first_answer, **mem}
    finally:
        shutil.rmtree(data, ignore_errors=True)
        shutil.rmtree(runtime, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quillo", default=os.path.join(ROOT, "build", "quillo"))
    parser.add_argument("--documents", type=int, default=1000)
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    models = documents_file(args.quillo, args.documents)
    runs = [one_run(args.quillo, models) for _ in range(args.runs)]
    print(f"quillo serve with {args.documents} stored documents, {args.runs} runs "
          f"(median, slowest)")
    for key, label in [("address", "address printed"), ("page", "first page (GET /)"),
                       ("answer", "first answer (/api/start)")]:
        times = [r[key] * 1000 for r in runs]
        print(f"  {label:28} {statistics.median(times):7.1f} ms  {max(times):7.1f} ms")
    for key, label in [("VmRSS", "resident memory"), ("VmHWM", "peak resident memory")]:
        sizes = [r[key] for r in runs]
        print(f"  {label:28} {statistics.median(sizes):7.1f} MiB {max(sizes):7.1f} MiB")


if __name__ == "__main__":
    main()
