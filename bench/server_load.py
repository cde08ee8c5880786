#!/usr/bin/env python3
"""Load on `quillo serve`: slow and idle clients beside probe requests, then wrk.

usage: bench/server_load.py [--quillo build/quillo] [--seconds 30] [--probes 200]

1. 64 sockets are held open against the server: half send nothing, half trickle a header
   byte every 4 s; a socket the server closes is opened again at once. Meanwhile probe
   requests (GET /api/texts, a new connection each, one after the other) are timed.
   Target: every probe succeeds, p99 under 20 ms.
2. wrk with 50 and with 200 connections for --seconds each on a static file (/app.js),
   /api/texts and the key route (POST /api/key, a digit and a delete in turn).
   Target: 0 socket errors and 0 non-2xx answers.
Needs python3 and wrk (scripts/setup installs both). Prints one table per phase.
"""
import argparse
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time


def start_server(quillo, data_dir, runtime_dir):
    env = dict(os.environ, QUILLO_DATA_DIR=data_dir, XDG_RUNTIME_DIR=runtime_dir)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    proc = subprocess.Popen([quillo, "serve", "--no-browser", "--port", "0"], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    line = proc.stdout.readline()
    m = re.search(r"http://127\.0\.0\.1:(\d+)/\?token=(\w+)", line)
    if not m:
        proc.kill()
        sys.exit(f"no address from quillo serve: {line!r} {proc.stderr.read()}")
    return proc, int(m.group(1)), m.group(2)


def stop_server(proc):
    proc.terminate()
    try:
        proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def request(port, token, path, timeout=30.0):
    """One GET on a new connection; (ok, seconds)."""
    head = (f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
            f"Cookie: quillo_token_{port}={token}\r\nConnection: close\r\n\r\n")
    t0 = time.perf_counter()
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
            s.sendall(head.encode())
            data = b""
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                data += chunk
        ok = data.startswith(b"HTTP/1.1 200")
    except OSError:
        ok = False
    return ok, time.perf_counter() - t0


class SlowClients:
    """Keeps `count` sockets open: even ones silent, odd ones trickling a header byte."""

    def __init__(self, port, count, interval):
        self.port, self.count, self.interval = port, count, interval
        self.stop = threading.Event()
        self.reopened = 0
        self.threads = [threading.Thread(target=self.hold, args=(i,), daemon=True)
                        for i in range(count)]

    def hold(self, i):
        head = f"GET /api/texts HTTP/1.1\r\nHost: 127.0.0.1:{self.port}\r\nX-Slow: " + "a" * 4096
        while not self.stop.is_set():
            try:
                s = socket.create_connection(("127.0.0.1", self.port), timeout=5)
            except OSError:
                time.sleep(0.05)
                continue
            try:
                s.setblocking(False)
                sent = 0
                while not self.stop.is_set():
                    if i % 2 == 1:
                        s.send(head[sent % len(head)].encode())
                        sent += 1
                    if self.stop.wait(self.interval if i % 2 == 1 else 0.25):
                        break
                    try:
                        if s.recv(1) == b"":
                            break  # closed by the server
                    except BlockingIOError:
                        pass
            except OSError:
                pass
            finally:
                s.close()
            if not self.stop.is_set():
                self.reopened += 1

    def __enter__(self):
        for t in self.threads:
            t.start()
        time.sleep(1.0)  # let them all connect
        return self

    def __exit__(self, *exc):
        self.stop.set()
        for t in self.threads:
            t.join()


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]


def slow_phase(port, token, probes):
    with SlowClients(port, 64, 4.0) as slow:
        results = []
        deadline = time.monotonic() + 120
        for _ in range(probes):
            if time.monotonic() > deadline:
                break
            results.append(request(port, token, "/api/texts", timeout=10.0))
            time.sleep(0.05)
        reopened = slow.reopened
    ok = [t for good, t in results if good]
    print(f"\n64 slow/idle sockets held open (32 silent, 32 trickling a byte every 4 s)")
    print(f"  probes sent {len(results)}, succeeded {len(ok)}, failed {len(results) - len(ok)}")
    if ok:
        print(f"  latency of successful probes: p50 {percentile(ok, 50) * 1000:.2f} ms, "
              f"p99 {percentile(ok, 99) * 1000:.2f} ms, max {max(ok) * 1000:.2f} ms")
    print(f"  slow sockets closed by the server and opened again: {reopened}")


def wrk_run(port, token, target, connections, seconds, workdir):
    headers = {"Cookie": f"quillo_token_{port}={token}",
               "Origin": f"http://127.0.0.1:{port}",
               "Content-Type": "application/json"}
    script = os.path.join(workdir, "wrk.lua")
    with open(script, "w") as f:
        f.write("wrk.headers = " + "{" + ", ".join(
            f'["{k}"] = {json.dumps(v)}' for k, v in headers.items()) + "}\n")
        if target == "/api/key":
            # A digit, then a delete: the line stays short however long the run.
            f.write('local n = 0\nrequest = function()\n  n = n + 1\n'
                    '  local body = (n % 2 == 1) and \'{"code":401}\' or \'{"code":510}\'\n'
                    '  return wrk.format("POST", "/api/key", nil, body)\nend\n')
    threads = min(connections, 4)
    try:
        out = subprocess.run(["wrk", "-t", str(threads), "-c", str(connections), "-d",
                              f"{seconds}s", "--latency", "-s", script,
                              f"http://127.0.0.1:{port}{target}"],
                             capture_output=True, text=True, timeout=seconds + 30).stdout
    except subprocess.TimeoutExpired:
        # wrk waits for ever on connections the server never accepts.
        return {"requests": 0, "rps": 0.0, "p50": "-", "p99": "-", "socket_errors": 0,
                "detail": "wrk hung: the server accepted no connection", "non2xx": 0,
                "hung": True}
    def grab(pattern, default="0"):
        m = re.search(pattern, out, re.M)
        return m.group(1) if m else default
    errors = re.search(r"Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)", out)
    socket_errors = sum(int(x) for x in errors.groups()) if errors else 0
    detail = "connect/read/write/timeout " + "/".join(errors.groups()) if errors else ""
    return {
        "requests": int(grab(r"(\d+) requests in")),
        "rps": float(grab(r"Requests/sec:\s+([\d.]+)")),
        "p50": grab(r"^\s+50%\s+(\S+)", "-"),
        "p99": grab(r"^\s+99%\s+(\S+)", "-"),
        "socket_errors": socket_errors,
        "detail": detail,
        "non2xx": int(grab(r"Non-2xx or 3xx responses: (\d+)")),
        "hung": False,
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--quillo", default=os.path.join(here, "..", "build", "quillo"))
    parser.add_argument("--seconds", type=int, default=30)
    parser.add_argument("--probes", type=int, default=200)
    args = parser.parse_args()
    if not shutil.which("wrk"):
        sys.exit("wrk is not installed (scripts/setup)")
    work = tempfile.mkdtemp(prefix="quillo-load-")
    runtime = os.path.join(work, "run")
    os.makedirs(runtime, mode=0o700)
    quillo = os.path.abspath(args.quillo)
    # Every phase and run on a server of its own: what one leaves behind must not count in the
    # next.
    proc, port, token = start_server(quillo, os.path.join(work, "data"), runtime)
    try:
        slow_phase(port, token, args.probes)
    finally:
        stop_server(proc)
    print(f"\nwrk, {args.seconds} s each, every run on a fresh server")
    print(f"  {'target':<12} {'conns':>5} {'requests':>9} {'req/s':>9} {'p50':>9} "
          f"{'p99':>9} {'sock.err':>8} {'non-2xx':>8}")
    for target in ["/app.js", "/api/texts", "/api/key"]:
        for connections in [50, 200]:
            proc, port, token = start_server(quillo, os.path.join(work, "data"), runtime)
            try:
                r = wrk_run(port, token, target, connections, args.seconds, work)
                print(f"  {target:<12} {connections:>5} {r['requests']:>9} {r['rps']:>9.0f} "
                      f"{r['p50']:>9} {r['p99']:>9} {r['socket_errors']:>8} {r['non2xx']:>8}"
                      + (f"  ({r['detail']})" if r["socket_errors"] or r["hung"] else "")
                      + ("  (no request answered)" if r["requests"] == 0 and not r["hung"] else ""),
                      flush=True)
            finally:
                stop_server(proc)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
