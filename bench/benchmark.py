#!/usr/bin/env python3
"""Loopback benchmark of the download engine against wget, curl and aria2.

Started by run-bench.sh, which installs the tools and builds ornivex-bench. Serves three data sets
from nginx on 127.0.0.1 over HTTP and HTTPS (HTTP/2 offered by ALPN), runs every downloader on every
set alternately and repeatedly, each into a fresh empty folder, and prints (and writes into README.md)
one table per set and scheme. Nothing leaves 127.0.0.1.

With --rtt-ms 40,150 it runs its round-trip sets instead, through bench/rtt_proxy.py at each round
trip in turn, with rows for the engine's connection limits, and writes those tables into README.md
between markers of their own.

Both modes end with the runs that remember (--remember-only runs just those): S fetched twice into one
folder with --skip-unchanged, where the second run should write nothing and take at most half the time
of the first, and a 256 MiB file whose first run is killed half-way and continued with --continue,
where the second run should fetch only the missing half.
"""

import argparse
import contextlib
import datetime
import hashlib
import os
import platform
import re
import resource
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

KIB = 1024
MIB = 1024 * 1024

# name: (files, bytes per file, measured runs, per-run time limit in seconds)
SETS = {
    "S": (2000, 8 * KIB, 7, 240),
    "M": (200, 1 * MIB, 7, 120),
    "L": (4, 256 * MIB, 3, 300),
    # The round-trip sets: small enough that a run paying a round trip or three per file still ends
    # within minutes at 150 ms, large enough that the number of transfers in flight decides the time.
    "R8K": (400, 8 * KIB, 3, 300),
    "R1M": (40, 1 * MIB, 3, 180),
}
LOOPBACK_SETS = "S,M,L"
RTT_SETS = "R8K,R1M"
SCHEMES = ("http", "https")
WORKERS = 4  # every parallel peer runs 4 transfers at once, as the engine does on 2 logical processors
# wget fetches one file at a time, a round trip each: 400 files at 150 ms take a minute a run, so
# from this round trip on it is measured once.
WGET_ONCE_FROM_MS = 100

README_BEGIN = "<!-- loopback-benchmark-results:begin -->"
README_END = "<!-- loopback-benchmark-results:end -->"
RTT_README_BEGIN = "<!-- rtt-benchmark-results:begin -->"
RTT_README_END = "<!-- rtt-benchmark-results:end -->"
REMEMBER_README_BEGIN = "<!-- remember-benchmark-results:begin -->"
REMEMBER_README_END = "<!-- remember-benchmark-results:end -->"
REMEMBER_RTT_README_BEGIN = "<!-- remember-rtt-benchmark-results:begin -->"
REMEMBER_RTT_README_END = "<!-- remember-rtt-benchmark-results:end -->"

# The runs that remember: set S fetched twice, and one file cut half-way and continued.
REMEMBER_SET = "S"
CUT_FILE = os.path.join("C", "f0000.bin")
CUT_SIZE = 256 * MIB
REMEMBER_RUNS = 5  # measured rounds on loopback; through the proxy 3; with --quick 1
REMEMBER_RTT_RUNS = 3
REMEMBER_LIMIT = 300  # seconds a run may take
# Through the proxy the rows that the round-trip goals are about: with 4 in flight, 2,000 lines at
# 150 ms would take over a minute a run whatever each line costs.
REMEMBER_RTT_FLAGS = ["--connections", "64", "--per-host", "64"]


def log(*args):
    print(*args, file=sys.stderr, flush=True)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def file_size(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


def text_after(path, since):
    """What a log holds after byte `since`; empty when it cannot be read."""
    try:
        with open(path, "rb") as f:
            f.seek(since)
            return f.read().decode(errors="replace")
    except OSError:
        return ""


def write_random(path, size):
    block = os.urandom(min(size, 8 * MIB))
    with open(path, "wb") as f:
        left = size
        while left > 0:
            # a fresh prefix in every block keeps the files unlike each other
            chunk = os.urandom(64) + block[64 : min(left, len(block))]
            f.write(chunk[:left])
            left -= len(chunk[:left])


def file_sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(8 * MIB), b""):
            h.update(block)
    return h.hexdigest()


def sums_of(lst):
    """The checksums file of a list's set: data/<set>-SHA256SUMS beside the list's folder."""
    name = os.path.basename(lst).split("-")[0]
    return os.path.join(os.path.dirname(lst), "data", f"{name}-SHA256SUMS")


def make_data(root, names):
    """Writes only the sets a run uses: L alone is 1 GiB."""
    os.makedirs(root, exist_ok=True)
    for name in names:
        count, size, _, _ = SETS[name]
        folder = os.path.join(root, name)
        os.makedirs(folder)
        sums = []
        for i in range(count):
            write_random(os.path.join(folder, f"f{i:04d}.bin"), size)
            sums.append(f"{file_sha256(os.path.join(folder, f'f{i:04d}.bin'))}  f{i:04d}.bin\n")
        # What --checksums verifies the set against, as sha256sum would write it.
        with open(os.path.join(root, f"{name}-SHA256SUMS"), "w") as f:
            f.write("".join(sums))
    os.chmod(root, 0o755)


def run_quiet(argv, **kw):
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)


def make_ca(tmp):
    """A CA and a server certificate for 127.0.0.1 and localhost, made now, valid for a day."""
    d = os.path.join(tmp, "tls")
    os.makedirs(d)
    p = lambda n: os.path.join(d, n)
    run_quiet(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
               "/CN=Ornivex benchmark CA", "-keyout", p("ca.key"), "-out", p("ca.pem"),
               "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"])
    run_quiet(["openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
               "-keyout", p("server.key"), "-out", p("server.csr")])
    with open(p("ext.cnf"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n")
    run_quiet(["openssl", "x509", "-req", "-in", p("server.csr"), "-CA", p("ca.pem"), "-CAkey", p("ca.key"),
               "-CAcreateserial", "-days", "1", "-extfile", p("ext.cnf"), "-out", p("server.pem")])
    # Every peer gets the system's trust bundle with the test CA added, so each pays what it pays in
    # real use for loading the roots.
    bundle = p("ca-bundle.pem")
    with open(bundle, "w") as out:
        system = "/etc/ssl/certs/ca-certificates.crt"
        if os.path.exists(system):
            out.write(open(system).read())
        out.write(open(p("ca.pem")).read())
    return bundle, p("server.pem"), p("server.key")


class Nginx:
    def __init__(self, tmp, data, cert, key, log_protocol=False):
        # The runs that remember fetch through /remember/, which logs the status and body bytes of each
        # request: that is how they see what the server sent (304s only; the second half only).
        self.http_port = free_port()
        self.https_port = free_port()
        self.prefix = os.path.join(tmp, "nginx")
        os.makedirs(os.path.join(self.prefix, "temp"))
        os.makedirs(os.path.join(self.prefix, "logs"))
        conf = os.path.join(self.prefix, "nginx.conf")
        temp = os.path.join(self.prefix, "temp")
        status = "location = /nginx_status { stub_status; access_log off; }"
        # The loopback tables run without an access log; the round-trip runs log each request's
        # protocol, so their tables show which one every downloader got (HTTP/2 or HTTP/1.1).
        self.access_log = os.path.join(self.prefix, "logs", "access.log")
        access = (f"log_format protocol '$server_protocol';\n    access_log {self.access_log} protocol;"
                  if log_protocol else "access_log off;")
        self.remember_log = os.path.join(self.prefix, "logs", "remember.log")
        remember = f"location /remember/ {{ alias {data}/; access_log {self.remember_log} remember; }}"
        with open(conf, "w") as f:
            f.write(f"""
worker_processes auto;
daemon off;
pid {self.prefix}/nginx.pid;
error_log {self.prefix}/logs/error.log warn;
events {{ worker_connections 4096; }}
http {{
    {access}
    log_format remember '$status $body_bytes_sent $uri';
    sendfile on;
    tcp_nopush on;
    keepalive_requests 100000;
    default_type application/octet-stream;
    client_body_temp_path {temp}/body;
    proxy_temp_path {temp}/proxy;
    fastcgi_temp_path {temp}/fastcgi;
    uwsgi_temp_path {temp}/uwsgi;
    scgi_temp_path {temp}/scgi;
    server {{
        listen 127.0.0.1:{self.http_port};
        root {data};
        {status}
        {remember}
    }}
    server {{
        listen 127.0.0.1:{self.https_port} ssl http2;
        ssl_certificate {cert};
        ssl_certificate_key {key};
        ssl_protocols TLSv1.2 TLSv1.3;
        ssl_session_cache shared:SSL:10m;
        root {data};
        {status}
        {remember}
    }}
}}
""")
        self.proxies, self.proxied = [], {}
        self.proc = subprocess.Popen(["nginx", "-p", self.prefix, "-c", conf, "-e",
                                      os.path.join(self.prefix, "logs", "error.log")],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True)
        for _ in range(100):
            try:
                self.accepts()
                return
            except OSError:
                time.sleep(0.05)
        self.stop()
        raise RuntimeError("nginx did not start; see " + os.path.join(self.prefix, "logs", "error.log"))

    def base(self, scheme):
        port = self.http_port if scheme == "http" else self.https_port
        port = self.proxied.get(port, port)
        return f"{scheme}://127.0.0.1:{port}"

    def delay(self, rtt_ms):
        """Puts rtt_proxy.py in front of both servers (replacing any earlier ones): downloads then pay
        rtt_ms per round trip. The status requests still go to nginx itself."""
        self.undelay()
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "rtt_proxy.py")
        for port in (self.http_port, self.https_port):
            proxy = subprocess.Popen([sys.executable, script, "--rtt-ms", str(rtt_ms), "--upstream",
                                      f"127.0.0.1:{port}"], stdout=subprocess.PIPE, text=True,
                                     start_new_session=True)
            self.proxies.append(proxy)
            self.proxied[port] = int(proxy.stdout.readline())

    def undelay(self):
        for proxy in self.proxies:
            if proxy.poll() is None:
                os.killpg(proxy.pid, signal.SIGKILL)
                proxy.wait()
        self.proxies, self.proxied = [], {}

    def log_size(self):
        return file_size(self.access_log)

    def remember_size(self):
        return file_size(self.remember_log)

    def remembered(self, since):
        """(status, body bytes, path) of each /remember/ request logged after byte `since`."""
        out = []
        for line in text_after(self.remember_log, since).splitlines():
            status, sent, path = line.split(" ", 2)
            out.append((int(status), int(sent), path))
        return out

    def protocols(self, since):
        """The protocols of the requests logged after byte `since` of the access log, most used first."""
        lines = text_after(self.access_log, since).split()
        counts = {}
        for p in lines:
            counts[p] = counts.get(p, 0) + 1
        return ", ".join(sorted(counts, key=counts.get, reverse=True))

    def accepts(self):
        """Connections accepted so far by both servers (each HTTPS connection is one handshake)."""
        with urllib.request.urlopen(f"http://127.0.0.1:{self.http_port}/nginx_status", timeout=5) as r:
            text = r.read().decode()
        return int(text.splitlines()[2].split()[0])

    def cpu_seconds(self):
        """User and system CPU time of the master and its workers so far."""
        ticks = 0
        pids = [self.proc.pid]
        try:
            with open(f"/proc/{self.proc.pid}/task/{self.proc.pid}/children") as f:
                pids += [int(p) for p in f.read().split()]
        except OSError:
            pass
        for pid in pids:
            try:
                with open(f"/proc/{pid}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                ticks += int(fields[11]) + int(fields[12])
            except (OSError, IndexError, ValueError):
                pass
        return ticks / os.sysconf("SC_CLK_TCK")

    def stop(self):
        self.undelay()
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGQUIT)
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()


ORNIVEX = "Ornivex multi-threaded"
ORNIVEX_SEQ = "Ornivex sequential"
ORNIVEX_KEPT = "Ornivex multi-threaded, kept connections"
ORNIVEX_KEPT_64 = "Ornivex kept connections, 64 at once and per host"
ORNIVEX_SEQ_DROPPED = "Ornivex sequential, reports dropped"
ORNIVEX_SUMS = "Ornivex multi-threaded, checksums"
CURL_CLOSE = "curl --parallel, Connection: close"
ORNIVEX_BEFORE = "Ornivex multi-threaded, the build before"


class Tool:
    """One downloader. kind: "ornivex", "peer" (competes for the fastest peer) or "reference" (explains
    a result, never the fastest peer); sets: the sets it runs on."""

    def __init__(self, name, kind, argv, sets=("S", "M", "L"), schemes=("http", "https"), once_from_rtt=None):
        self.name, self.kind, self.argv, self.sets, self.schemes = name, kind, argv, sets, schemes
        self.once_from_rtt = once_from_rtt  # at this round trip (ms) and above: one measured run only

    def runs_on(self, name, scheme):
        return name in self.sets and scheme in self.schemes


def ca_opt(flag, ca, joined=False):
    if not ca:
        return []
    return [f"{flag}={ca}"] if joined else [flag, ca]


def tools(bench_bin, before_bin=None):
    def curl_parallel(cfg, d, ca, extra=()):
        return ["curl", "-s", "--parallel", "--parallel-max", str(WORKERS), "--remote-name-all", "--output-dir", d,
                "-K", cfg, *extra] + ca_opt("--cacert", ca)

    return [
        Tool(ORNIVEX, "ornivex", lambda lst, cfg, d, ca: [bench_bin, lst, d, "--multi"] + ca_opt("--ca", ca)),
        Tool(ORNIVEX_SEQ, "ornivex", lambda lst, cfg, d, ca: [bench_bin, lst, d, "--sequential"] + ca_opt("--ca", ca)),
        # "Keep Connections Open": the lines of the run reuse open connections.
        Tool(ORNIVEX_KEPT, "ornivex",
             lambda lst, cfg, d, ca: [bench_bin, lst, d, "--multi", "--keep-connections"] + ca_opt("--ca", ca)),
        # "Simultaneous Downloads" and "Connections per Host" at their highest: what many transfers in
        # flight cost on loopback, where they gain nothing, and their peak memory.
        Tool(ORNIVEX_KEPT_64, "ornivex",
             lambda lst, cfg, d, ca: [bench_bin, lst, d, "--multi", "--keep-connections", "--connections", "64",
                                      "--per-host", "64"] + ca_opt("--ca", ca)),
        Tool("wget", "peer", lambda lst, cfg, d, ca: ["wget", "-q", "-i", lst, "-P", d]
             + ca_opt("--ca-certificate", ca, True)),
        Tool("curl --parallel", "peer", lambda lst, cfg, d, ca: curl_parallel(cfg, d, ca)),
        Tool("aria2c -j 4", "peer", lambda lst, cfg, d, ca: ["aria2c", "-q", "-i", lst, "-d", d, "-j", str(WORKERS)]
             + ca_opt("--ca-certificate", ca, True)),
        Tool("xargs -P 4 curl", "peer", lambda lst, cfg, d, ca: ["xargs", "-a", lst, "-P", str(WORKERS), "-n", "1",
                                                                  "curl", "-s", "-O", "--output-dir", d]
             + ca_opt("--cacert", ca)),
        # curl --parallel made to open a new connection for every file, as Ornivex does by design: what
        # the connection reuse of curl --parallel is worth. Over HTTP only: over HTTPS curl reads the whole
        # CA bundle again for every connection, which would measure that instead.
        Tool(CURL_CLOSE, "reference", lambda lst, cfg, d, ca: curl_parallel(cfg, d, ca, ["-H", "Connection: close"]),
             sets=("S", "M"), schemes=("http",)),
        # The UI side: the same sequential run with the reports dropped instead of handed over.
        Tool(ORNIVEX_SEQ_DROPPED, "reference",
             lambda lst, cfg, d, ca: [bench_bin, lst, d, "--sequential", "--drop-reports"] + ca_opt("--ca", ca),
             sets=("S",), schemes=("http",)),
        # Every file verified against a SHA-256 checksums file while it is written: what it costs next to
        # the same run without.
        Tool(ORNIVEX_SUMS, "ornivex",
             lambda lst, cfg, d, ca: [bench_bin, lst, d, "--multi", "--checksums", sums_of(lst)] + ca_opt("--ca", ca),
             sets=("L",)),
    ] + ([
        # --before-bin: the same multi-threaded run with an earlier ornivex-bench, in the same rounds, so
        # that a change is measured against the code before it under the same load of the machine.
        Tool(ORNIVEX_BEFORE, "reference", lambda lst, cfg, d, ca: [before_bin, lst, d, "--multi"] + ca_opt("--ca", ca)),
    ] if before_bin else [])


RTT_DEFAULTS = "Ornivex --multi"
RTT_KEPT = "Ornivex --multi --keep-connections"
RTT_KEPT_32 = "Ornivex --multi --keep-connections --connections 32 --per-host 32"
RTT_KEPT_64 = "Ornivex --multi --keep-connections --connections 64 --per-host 64"
RTT_KEPT_64_HOST6 = "Ornivex --multi --keep-connections --connections 64 (per host: default 6)"
RTT_CURL = "curl --parallel"


def rtt_tools(bench_bin):
    """The round-trip rows: what the engine's connection limits are worth when every round trip costs,
    against peers at their own defaults."""
    rtt_sets = ("R8K", "R1M")

    def ornivex(*flags):
        return lambda lst, cfg, d, ca: [bench_bin, lst, d, "--multi", *flags] + ca_opt("--ca", ca)

    return [
        Tool(RTT_DEFAULTS, "ornivex", ornivex(), sets=rtt_sets),
        Tool(RTT_KEPT, "ornivex", ornivex("--keep-connections"), sets=rtt_sets),
        Tool(RTT_KEPT_32, "ornivex", ornivex("--keep-connections", "--connections", "32", "--per-host", "32"),
             sets=rtt_sets),
        Tool(RTT_KEPT_64, "ornivex", ornivex("--keep-connections", "--connections", "64", "--per-host", "64"),
             sets=rtt_sets),
        Tool(RTT_KEPT_64_HOST6, "ornivex", ornivex("--keep-connections", "--connections", "64"), sets=rtt_sets),
        # curl's own defaults: 50 transfers at once, and over TLS HTTP/2 by ALPN, all multiplexed on
        # one connection.
        Tool(RTT_CURL, "peer", lambda lst, cfg, d, ca: ["curl", "-s", "--parallel", "--remote-name-all",
                                                         "--output-dir", d, "-K", cfg] + ca_opt("--cacert", ca),
             sets=rtt_sets),
        Tool("aria2c -j 16", "peer", lambda lst, cfg, d, ca: ["aria2c", "-q", "-i", lst, "-d", d, "-j", "16"]
             + ca_opt("--ca-certificate", ca, True), sets=rtt_sets),
        Tool("wget", "peer", lambda lst, cfg, d, ca: ["wget", "-q", "-i", lst, "-P", d]
             + ca_opt("--ca-certificate", ca, True), sets=rtt_sets, once_from_rtt=WGET_ONCE_FROM_MS),
    ]


def descendants(pid):
    """The pids below pid, read from /proc (children of every thread)."""
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        try:
            for task in os.listdir(f"/proc/{p}/task"):
                with open(f"/proc/{p}/task/{task}/children") as f:
                    kids = [int(k) for k in f.read().split()]
                found += kids
                todo += kids
        except (FileNotFoundError, ProcessLookupError, PermissionError):
            pass
    return found


def thread_count(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("Threads:"):
                    return int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError):
        pass
    return 0


def measure(argv, timeout, log_path):
    """Runs argv; returns (exit code or None on time-out, wall s, CPU s of the process tree, max RSS KiB,
    peak threads).

    CPU time and max RSS come from GNU time, that is from wait4(), which covers the process and every
    descendant it waited for (xargs waits for its curls); max RSS is that of the largest single
    process. GNU time is a small process of its own, so no RSS of this script is inherited. Peak threads
    is the most threads one process below GNU time had at once, looked at every 5 ms."""
    usage_path = log_path + ".usage"
    with open(log_path, "wb") as err:
        start = time.perf_counter()
        proc = subprocess.Popen(["/usr/bin/time", "-q", "-f", "%U %S %M", "-o", usage_path] + argv,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err,
                                start_new_session=True)
        expired = threading.Event()
        finished = threading.Event()
        peak_threads = [0]

        def sample():
            while not finished.wait(0.005):
                for child in descendants(proc.pid):
                    peak_threads[0] = max(peak_threads[0], thread_count(child))

        sampler = threading.Thread(target=sample, daemon=True)
        sampler.start()

        def kill():
            expired.set()
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass

        timer = threading.Timer(timeout, kill)
        timer.start()
        try:
            proc.wait()
        except BaseException:  # interrupted: leave nothing running
            timer.cancel()
            kill()
            raise
        wall = time.perf_counter() - start
        timer.cancel()
        finished.set()
        sampler.join()
    if expired.is_set():
        kill()  # whatever the killed process left running
        return None, wall, 0.0, 0, peak_threads[0]
    user, system, rss = open(usage_path).read().split()[-3:]
    return proc.returncode, wall, float(user) + float(system), int(rss), peak_threads[0]


def check_folder(folder, count, size):
    names = sorted(os.listdir(folder))
    expected = [f"f{i:04d}.bin" for i in range(count)]
    if names != expected:
        extra = sorted(set(names) - set(expected))[:3]
        missing = sorted(set(expected) - set(names))[:3]
        return f"{len(names)} files (missing {missing}, unexpected {extra})"
    for n in names:
        if os.path.getsize(os.path.join(folder, n)) != size:
            return f"{n} has {os.path.getsize(os.path.join(folder, n))} bytes"
    return None


def clear(folder):
    shutil.rmtree(folder, ignore_errors=True)


def machine():
    model = platform.processor() or "unknown CPU"
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    mem = os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES") / (1024**3)
    return f"{os.cpu_count()} logical processors ({model}), {mem:.0f} GiB RAM, Linux {platform.release()}"


def tool_versions():
    out = []
    for argv in (["nginx", "-v"], ["wget", "--version"], ["curl", "--version"], ["aria2c", "--version"]):
        r = subprocess.run(argv, capture_output=True, text=True)
        first = (r.stdout or r.stderr).splitlines()[0]
        out.append(first.replace("nginx version: ", "").strip())
    return out


SLOW_SECONDS = 20  # a peer whose warm-up takes longer is measured MEASURED_SLOW times only
MEASURED_SLOW = 2


class Bench:
    def __init__(self, args):
        self.args = args
        self.tmp = tempfile.mkdtemp(prefix="ornivex-bench-", dir=args.tmpdir)
        os.chmod(self.tmp, 0o755)
        self.data = os.path.join(self.tmp, "data")
        self.out = os.path.join(self.tmp, "out")
        self.logs = os.path.join(self.tmp, "logs")
        os.makedirs(self.logs)
        self.results = {}  # (round trip ms, set, scheme) -> tool name -> list of run dicts; 0 ms: loopback
        self.tools = {}  # name -> Tool
        self.reports = {}  # (set, scheme, tool name) -> reports handed over per run
        self.deadline = time.monotonic() + args.budget * 60
        self.failures = []  # (where, what): the set, scheme and round trip; the downloader and problem
        self.rtt = 0
        self.remember = {}  # (round trip ms, "unchanged" or "resume", scheme) -> list of round dicts
        self.cut_hash = None  # SHA-256 of the served file that the resume rounds cut
        self.remember_failures = []  # as failures, for the runs that remember

    def lists(self, base, name):
        count = SETS[name][0]
        urls = [f"{base}/{name}/f{i:04d}.bin" for i in range(count)]
        scheme = base.split(":")[0]
        lst = os.path.join(self.tmp, f"{name}-{scheme}.txt")
        cfg = os.path.join(self.tmp, f"{name}-{scheme}.curl")
        with open(lst, "w") as f:
            f.write("\n".join(urls) + "\n")
        with open(cfg, "w") as f:
            f.write("".join(f'url = "{u}"\n' for u in urls))
        return lst, cfg

    def tag(self, name, scheme):
        return f"{name} {scheme.upper()}" + (f" at {self.rtt:g} ms" if self.rtt else "")

    def one_run(self, name, scheme, tool, lst, cfg, ca):
        count, size, _, limit = SETS[name]
        folder = os.path.join(self.out, "run")
        clear(folder)
        os.makedirs(folder)
        subprocess.run(["sync"])
        before, server_before = self.nginx.accepts(), self.nginx.cpu_seconds()
        logged = self.nginx.log_size()
        log_path = os.path.join(self.logs, f"{name}-{scheme}-{re.sub('[^a-z0-9]+', '-', tool.name.lower())}.log")
        rc, wall, cpu, rss, threads = measure(tool.argv(lst, cfg, folder, ca), limit, log_path)
        server = self.nginx.cpu_seconds() - server_before
        connections = self.nginx.accepts() - before - 1  # minus the status request itself
        text = open(log_path, errors="replace").read()
        if rc is None:
            problem = f"did not finish within {limit} s"
        elif rc == 2 and "usage:" in text:
            problem = "arguments refused by this ornivex-bench (an option it does not have yet?)"
        elif rc != 0:
            problem = f"exit code {rc}"
        else:
            problem = check_folder(folder, count, size)
        clear(folder)
        if problem:
            refused = rc == 2 and "usage:" in text  # its usage text says nothing the problem does not
            self.failures.append((self.tag(name, scheme),
                                  f"{tool.name}: {problem}" + ("" if refused else " " + text[-300:].strip())))
            log(f"    FAILED {tool.name}: {problem}")
            return {"refused": True} if rc == 2 else None
        m = re.search(r"(\d+) reports", text)
        if m:
            self.reports[(name, scheme, tool.name)] = int(m.group(1))
        return {"wall": wall, "cpu": cpu, "rss": rss, "conn": connections, "server": server,
                "threads": threads, "proto": self.nginx.protocols(logged)}

    def run_set(self, name, scheme, tools):
        count, size, reps, _ = SETS[name]
        if self.args.quick:
            reps = 1 if self.rtt or name == "L" else 2
        lst, cfg = self.lists(self.nginx.base(scheme), name)
        ca = self.ca if scheme == "https" else None
        tools = [t for t in tools if t.runs_on(name, scheme)]
        results = self.results.setdefault((self.rtt, name, scheme), {t.name: [] for t in tools})
        wanted = {t.name: reps for t in tools}
        first = {t.name: 0 for t in tools}  # the first round a tool runs in; round 0 is the warm-up
        if self.rtt:
            # Through the proxy a run's time is the link's, not the machine's: one curl run warms
            # the page cache, nginx and the proxy, and every downloader's runs are all measured.
            first = {t.name: 1 for t in tools}
            for t in tools:
                if t.once_from_rtt is not None and self.rtt >= t.once_from_rtt:
                    wanted[t.name] = 1
        rtt_text = f" at {self.rtt:g} ms round trip" if self.rtt else ""
        log(f"== {name} over {scheme.upper()}{rtt_text}: {count} x {size_text(size)}, "
            f"{'no warm-up' if self.rtt else 'warm-up'} + {reps} runs each")
        if self.rtt:
            warm = next((t for t in tools if t.name == RTT_CURL), tools[0] if tools else None)
            if warm:
                r = self.one_run(name, scheme, warm, lst, cfg, ca)
                if r and "wall" in r:
                    log(f"   warm-up  {warm.name:36s} {r['wall']:7.3f} s")
        refused = set()
        for rep in range(reps + 1):
            if time.monotonic() > self.deadline:
                log("   time budget spent; stopping here")
                self.failures.append((self.tag(name, scheme), f"time budget spent after {rep} rounds"))
                return
            shift = rep % len(tools)
            for tool in tools[shift:] + tools[:shift]:  # alternate who goes first
                if rep < first[tool.name] or rep > wanted[tool.name] or tool.name in refused:
                    continue
                r = self.one_run(name, scheme, tool, lst, cfg, ca)
                if not r:
                    continue
                if "refused" in r:  # the same arguments will be refused every time
                    refused.add(tool.name)
                    continue
                if rep == 0 and r["wall"] > SLOW_SECONDS and tool.kind != "ornivex":
                    wanted[tool.name] = min(reps, MEASURED_SLOW)
                if rep > 0:  # round 0 is the warm-up
                    results[tool.name].append(r)
                log(f"   {'warm-up' if rep == 0 else 'run ' + str(rep)}  {tool.name:36s} {r['wall']:7.3f} s  "
                    f"cpu {r['cpu']:6.2f} s  server {r['server']:5.2f} s  rss {r['rss'] / 1024:6.1f} MiB  "
                    f"conn {r['conn']}" + (f"  {r['proto']}" if r["proto"] else ""))

    # The runs that remember ---------------------------------------------------------------------

    def remember_argv(self, lst, folder, ca, *flags):
        return [self.args.bin, lst, folder, "--multi", *flags] + ca_opt("--ca", ca)

    def remember_list(self, scheme, paths, tag):
        base = self.nginx.base(scheme)
        lst = os.path.join(self.tmp, f"remember-{tag}-{scheme}.txt")
        with open(lst, "w") as f:
            f.write("".join(f"{base}/remember/{p}\n" for p in paths))
        return lst

    def fresh(self, folder, record):
        """An empty folder and no record of downloads."""
        clear(folder)
        os.makedirs(folder)
        for suffix in ("", "-journal", "-wal", "-shm", ".damaged"):
            with contextlib.suppress(FileNotFoundError):
                os.remove(record + suffix)
        subprocess.run(["sync"])

    def remember_run(self, argv, label):
        """Runs ornivex-bench; returns (problem or None, run dict). The dict has the counts of its
        "remembered:" line, when it printed one."""
        log_path = os.path.join(self.logs, f"remember-{label}.log")
        server_before = self.nginx.cpu_seconds()
        rc, wall, cpu, rss, _ = measure(argv, REMEMBER_LIMIT, log_path)
        text = open(log_path, errors="replace").read()
        r = {"wall": wall, "cpu": cpu, "server": self.nginx.cpu_seconds() - server_before}
        m = re.search(r"remembered: (\d+) downloaded, (\d+) unchanged, (\d+) resumed, (\d+) bytes fetched", text)
        if m:
            r.update(zip(("downloaded", "unchanged", "resumed", "fetched"), map(int, m.groups())))
        if rc is None:
            return f"{label}: did not finish within {REMEMBER_LIMIT} s", r
        if rc == 2 and "usage:" in text:
            return f"{label}: arguments refused by this ornivex-bench (an option it does not have yet?)", r
        if rc != 0:
            return f"{label}: exit code {rc} {text[-300:].strip()}", r
        return None, r

    @staticmethod
    def snapshot(folder):
        """Name -> (size, mtime in ns, inode) of every entry in the folder."""
        out = {}
        for n in os.listdir(folder):
            st = os.stat(os.path.join(folder, n))
            out[n] = (st.st_size, st.st_mtime_ns, st.st_ino)
        return out

    def unchanged_round(self, scheme, lst, ca, flags):
        """One round of S: a plain run for reference, then a first and a second run with
        --skip-unchanged into one folder. Returns (problems, run dict)."""
        count, size, _, _ = SETS[REMEMBER_SET]
        folder = os.path.join(self.out, "remember")
        record = os.path.join(self.tmp, "remember.sqlite")
        problems = []
        self.fresh(folder, record)
        problem, plain = self.remember_run(self.remember_argv(lst, folder, ca, *flags), "plain")
        problems += [problem] if problem else []
        problems += [f"plain run: {p}"] if (p := check_folder(folder, count, size)) else []
        self.fresh(folder, record)
        argv = self.remember_argv(lst, folder, ca, *flags, "--skip-unchanged", "--record", record)
        problem, first = self.remember_run(argv, "first")
        problems += [problem] if problem else []
        problems += [f"first run: {p}"] if (p := check_folder(folder, count, size)) else []
        if first.get("downloaded") != count:
            problems.append(f"first run: {first.get('downloaded')} of {count} lines counted downloaded")
        subprocess.run(["sync"])
        before = self.snapshot(folder)
        logged = self.nginx.remember_size()
        problem, second = self.remember_run(argv, "second")
        problems += [problem] if problem else []
        after = self.snapshot(folder)
        requests = self.nginx.remembered(logged)
        statuses = {}
        for status, _, _ in requests:
            statuses[status] = statuses.get(status, 0) + 1
        written = sum(1 for n in set(before) | set(after) if before.get(n) != after.get(n))
        if written:
            problems.append(f"second run: {written} entries of the folder new or changed")
        if second.get("unchanged") != count:
            problems.append(f"second run: {second.get('unchanged')} of {count} lines counted unchanged")
        if second.get("fetched") != 0:
            problems.append(f"second run: fetched {second.get('fetched')} bytes by its own count")
        if statuses != {304: count}:
            problems.append(f"second run: responses {statuses}, expected {count} x 304")
        clear(folder)
        return problems, {"plain": plain["wall"], "first": first["wall"], "second": second["wall"],
                          "first_cpu": first["cpu"], "second_cpu": second["cpu"],
                          "second_server": second["server"], "ratio": second["wall"] / first["wall"],
                          "unchanged": second.get("unchanged", 0), "written": written,
                          "statuses": statuses, "fetched": second.get("fetched", 0)}

    def cut_run(self, argv, folder, label):
        """Starts argv and kills it (SIGKILL, the whole process group) once the ".part" in the folder
        holds half of the file. Returns (problem or None, bytes in the .part after the kill)."""
        half = CUT_SIZE // 2
        log_path = os.path.join(self.logs, f"remember-{label}.log")
        with open(log_path, "wb") as err:
            proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err,
                                    start_new_session=True)
            start = time.perf_counter()
            try:
                while proc.poll() is None:
                    if time.perf_counter() - start > REMEMBER_LIMIT:
                        break
                    parts = [n for n in os.listdir(folder) if n.endswith(".part")]
                    with contextlib.suppress(OSError):
                        if parts and os.path.getsize(os.path.join(folder, parts[0])) >= half:
                            break
                    time.sleep(0.0002)
            finally:
                with contextlib.suppress(ProcessLookupError):
                    os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
        if proc.returncode != -signal.SIGKILL:
            return f"{label}: ended by itself (exit code {proc.returncode}) before the cut", 0
        parts = [n for n in os.listdir(folder) if n.endswith(".part")]
        if len(parts) != 1:
            return f"{label}: {len(parts)} .part files after the cut", 0
        size = os.path.getsize(os.path.join(folder, parts[0]))
        if size < half:
            return f"{label}: the .part held {size} bytes after {REMEMBER_LIMIT} s, not half the file", 0
        return None, size

    def resume_round(self, scheme, lst, ca):
        """One round of the cut file: a plain whole run for reference, then a run killed half-way and a
        second run with --continue. Returns (problems, run dict)."""
        folder = os.path.join(self.out, "remember")
        record = os.path.join(self.tmp, "remember.sqlite")
        name = os.path.basename(CUT_FILE)
        problems = []
        self.fresh(folder, record)
        problem, plain = self.remember_run(self.remember_argv(lst, folder, ca), "whole")
        problems += [problem] if problem else []
        self.fresh(folder, record)
        argv = self.remember_argv(lst, folder, ca, "--continue", "--record", record)
        problem, part = self.cut_run(argv, folder, "cut")
        if problem:
            clear(folder)
            return problems + [problem], None
        subprocess.run(["sync"])
        logged = self.nginx.remember_size()
        problem, second = self.remember_run(argv, "continued")
        problems += [problem] if problem else []
        requests = self.nginx.remembered(logged)
        sent = sum(b for _, b, _ in requests)
        whole = self.file_hash(os.path.join(folder, name)) == self.cut_hash
        left = sorted(n for n in os.listdir(folder) if n != name)
        if not whole:
            problems.append("continued run: the file differs from the served one")
        if left:
            problems.append(f"continued run: left {left} beside the file")
        if [s for s, _, _ in requests] != [206]:
            problems.append(f"continued run: responses {[s for s, _, _ in requests]}, expected one 206")
        if sent != CUT_SIZE - part:
            problems.append(f"continued run: the server sent {sent} bytes for the {CUT_SIZE - part} missing")
        if second.get("fetched") != CUT_SIZE - part:
            problems.append(f"continued run: fetched {second.get('fetched')} bytes by its own count, "
                            f"{CUT_SIZE - part} missing")
        if second.get("resumed") != 1:
            problems.append(f"continued run: {second.get('resumed')} lines counted resumed, expected 1")
        clear(folder)
        return problems, {"plain": plain["wall"], "part": part, "sent": sent, "share": sent / CUT_SIZE,
                          "fetched": second.get("fetched", 0), "second": second["wall"],
                          "second_cpu": second["cpu"], "whole": whole}

    @staticmethod
    def file_hash(path):
        h = hashlib.sha256()
        try:
            with open(path, "rb") as f:
                while chunk := f.read(4 * MIB):
                    h.update(chunk)
        except OSError:
            return None
        return h.hexdigest()

    def run_remember(self):
        """The runs that remember, over each scheme at the current round trip."""
        reps = 1 if self.args.quick else (REMEMBER_RTT_RUNS if self.rtt else REMEMBER_RUNS)
        flags = ["--keep-connections"] + (REMEMBER_RTT_FLAGS if self.rtt else [])
        count = SETS[REMEMBER_SET][0]
        self.cut_hash = self.cut_hash or self.file_hash(os.path.join(self.data, CUT_FILE))
        for scheme in self.args.schemes.split(","):
            ca = self.ca if scheme == "https" else None
            tag = self.tag(REMEMBER_SET, scheme) + ", runs that remember"
            rtt_text = f" at {self.rtt:g} ms round trip" if self.rtt else ""
            for kind, paths, round_fn in (
                    ("unchanged", [f"{REMEMBER_SET}/f{i:04d}.bin" for i in range(count)],
                     lambda lst: self.unchanged_round(scheme, lst, ca, flags)),
                    ("resume", [CUT_FILE], lambda lst: self.resume_round(scheme, lst, ca))):
                lst = self.remember_list(scheme, paths, kind)
                log(f"== {kind} over {scheme.upper()}{rtt_text}: warm-up + {reps} rounds")
                rows = self.remember.setdefault((self.rtt, kind, scheme), [])
                for rep in range(reps + 1):
                    if time.monotonic() > self.deadline:
                        log("   time budget spent; stopping here")
                        self.remember_failures.append((tag, f"{kind}: time budget spent after {rep} rounds"))
                        break
                    problems, r = round_fn(lst)
                    for p in problems:
                        self.remember_failures.append((tag, f"{kind}: {p}"))
                        log(f"    FAILED {kind}: {p}")
                    if not r:
                        continue
                    if rep > 0:  # round 0 is the warm-up
                        rows.append(r)
                    label = "warm-up" if rep == 0 else f"run {rep}"
                    if kind == "unchanged":
                        log(f"   {label}  plain {r['plain']:.3f} s  first {r['first']:.3f} s  second "
                            f"{r['second']:.3f} s  ratio {r['ratio']:.2f}  unchanged {r['unchanged']}  "
                            f"written {r['written']}  responses {r['statuses']}")
                    else:
                        log(f"   {label}  whole {r['plain']:.3f} s  part {r['part'] / MIB:.1f} MiB  "
                            f"continued {r['second']:.3f} s  sent {r['sent'] / MIB:.1f} MiB "
                            f"({r['share']:.3f})  file whole {r['whole']}")

    def limits(self):
        """The machine's own ceilings: a disk copy of L and one plain loopback transfer."""
        lfiles = [os.path.join(self.data, "L", f"f{i:04d}.bin") for i in range(SETS["L"][0])]
        total = SETS["L"][0] * SETS["L"][1]
        out = {}
        copies = []
        for _ in range(3):
            target = os.path.join(self.out, "copy")
            clear(target)
            os.makedirs(target)
            subprocess.run(["sync"])
            start = time.perf_counter()
            subprocess.run(["cp"] + lfiles + [target], check=True)
            copies.append(time.perf_counter() - start)
            clear(target)
        out["cp of L (4 x 256 MiB) from the served folder into a new folder"] = total / MIB / statistics.median(copies)
        for scheme in SCHEMES:
            walls = []
            for _ in range(3):
                argv = ["curl", "-s", "-o", "/dev/null", f"{self.nginx.base(scheme)}/L/f0000.bin"]
                if scheme == "https":
                    argv += ["--cacert", self.ca]
                rc, wall, _, _, _ = measure(argv, 120, os.path.join(self.logs, "limit.log"))
                if rc == 0:
                    walls.append(wall)
            if walls:
                out[f"one curl -o /dev/null of one L file over {scheme.upper()}"] = (
                    SETS["L"][1] / MIB / statistics.median(walls))
        return out

    def run(self):
        args = self.args
        sets = [] if args.remember_only else args.sets.split(",")
        log(f"working folder {self.tmp}")
        made = sets + ([REMEMBER_SET] if args.remember and REMEMBER_SET not in sets else [])
        log(f"making the data sets {', '.join(made)} ...")
        make_data(self.data, made)
        if args.remember:
            os.makedirs(os.path.dirname(os.path.join(self.data, CUT_FILE)))
            write_random(os.path.join(self.data, CUT_FILE), CUT_SIZE)
        self.ca, cert, key = make_ca(self.tmp)
        self.nginx = Nginx(self.tmp, self.data, cert, key, log_protocol=bool(args.rtt_ms))
        limits = {}
        try:
            every = rtt_tools(args.bin) if args.rtt_ms else tools(args.bin, args.before_bin)
            chosen = [t for t in every
                      if not args.tools or any(x.lower() in t.name.lower() for x in args.tools.split(","))]
            self.tools = {t.name: t for t in chosen}
            if not args.rtt_ms and not args.no_limits and "L" in sets and not args.remember_only:
                limits = self.limits()
            for rtt in args.rtt_ms or [0]:
                self.rtt = rtt
                if rtt:
                    self.nginx.delay(rtt)
                for name in sets:
                    for scheme in args.schemes.split(","):
                        self.run_set(name, scheme, chosen)
                if args.remember:
                    self.run_remember()
        finally:
            self.nginx.stop()
        return limits

    def cleanup(self):
        if not self.args.keep:
            shutil.rmtree(self.tmp, ignore_errors=True)


def med(values):
    return statistics.median(values) if values else float("nan")


def size_text(size):
    return f"{size // MIB} MiB" if size >= MIB else f"{size // KIB} KiB"


def failure_lines(failures):
    """One line per problem, with every place it happened: a row refused on every set says so once."""
    places = {}
    for where, what in failures:
        places.setdefault(what, []).append(where)
    if not places:
        return []
    return ["Failures:", ""] + [f"- {what} ({'; '.join(where)})" for what, where in places.items()] + [""]


def report(bench, limits, started, elapsed):
    lines = []
    date = started.strftime("%Y-%m-%d %H:%M")
    lines.append(f"Measured {date} on {machine()}; {elapsed / 60:.1f} minutes for the whole benchmark"
                 + (" (--quick: fewer runs)" if bench.args.quick else "") + ".")
    lines.append("Peers: " + ", ".join(tool_versions()) + ".")
    lines.append("")
    if limits:
        lines.append("Limits of the machine (median of 3):")
        lines.append("")
        lines.append("| what | MiB/s |")
        lines.append("|---|---:|")
        for k, v in limits.items():
            lines.append(f"| {k} | {v:.0f} |")
        lines.append("")
    targets = []
    for (rtt, name, scheme), per_tool in bench.results.items():
        if rtt:
            continue
        count, size, _, _ = SETS[name]
        lines.append(f"**{name} over {scheme.upper()}** ({count} files of {size_text(size)}; medians)")
        lines.append("")
        lines.append("| downloader | runs | wall s | CPU s | server CPU s | peak RSS MiB | peak threads | "
                     + ("files/s" if name == "S" else "MiB/s") + " | connections | Ornivex multi-threaded / this |")
        lines.append("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
        wall = {t: med([r["wall"] for r in v]) for t, v in per_tool.items() if v}
        ours = wall.get(ORNIVEX)
        for tool, v in per_tool.items():
            label = tool + (" (reference)" if bench.tools[tool].kind == "reference" else "")
            if not v:
                lines.append(f"| {label} | 0 | failed | | | | | | | |")
                continue
            rate = count / wall[tool] if name == "S" else count * size / MIB / wall[tool]
            ratio = f"{ours / wall[tool]:.2f}" if ours else ""
            lines.append(f"| {label} | {len(v)} | {wall[tool]:.3f} | {med([r['cpu'] for r in v]):.2f} | "
                         f"{med([r['server'] for r in v]):.2f} | {med([r['rss'] for r in v]) / 1024:.1f} | "
                         f"{max(r.get('threads', 0) for r in v)} | "
                         f"{rate:.0f} | {med([r['conn'] for r in v]):.0f} | {ratio} |")
        lines.append("")
        peers_wall = {t: w for t, w in wall.items() if bench.tools[t].kind == "peer"}
        tag = f"{name} {scheme.upper()}"

        def target(text, value, limit):
            if value == value:  # not NaN
                verdict = "met" if value <= limit else "missed"
                targets.append(f"- {tag}: {text} = {value:.2f} (target <= {limit:g}: {verdict})")

        if ours and peers_wall:
            fastest = min(peers_wall, key=peers_wall.get)
            if name in "LM":
                target(f"Ornivex multi-threaded / fastest peer ({fastest})", ours / peers_wall[fastest], 1.0)
            elif scheme == "http":
                target("Ornivex multi-threaded / wget", ours / wall.get("wget", float("nan")), 1.0)
                target("Ornivex multi-threaded / curl --parallel", ours / wall.get("curl --parallel", float("nan")),
                       1.5)
            else:
                conn = {t: med([r["conn"] for r in per_tool[t]]) for t in wall}
                targets.append(
                    f"- {tag}: Ornivex multi-threaded / curl --parallel = "
                    f"{ours / wall.get('curl --parallel', float('nan')):.2f} (reported: "
                    f"{conn.get(ORNIVEX, 0):.0f} TLS handshakes, one per file, against "
                    f"{conn.get('curl --parallel', 0):.0f})")
            if CURL_CLOSE in wall:
                targets.append(f"- {tag}: Ornivex multi-threaded / {CURL_CLOSE} = {ours / wall[CURL_CLOSE]:.2f} "
                               "(both open one connection per file)")
        if ORNIVEX_KEPT_64 in wall:
            target(f"{ORNIVEX_KEPT_64}: peak threads / 12", max(r["threads"] for r in per_tool[ORNIVEX_KEPT_64]) / 12,
                   1.0)
            if name == "S" and "curl --parallel" in wall:
                target(f"{ORNIVEX_KEPT_64} / curl --parallel", wall[ORNIVEX_KEPT_64] / wall["curl --parallel"], 1.0)
                cpu = {t: med([r["cpu"] for r in per_tool[t]]) for t in (ORNIVEX_KEPT_64, "curl --parallel")}
                target(f"{ORNIVEX_KEPT_64}: CPU per file / curl --parallel's "
                       f"({cpu[ORNIVEX_KEPT_64] / count * 1000:.2f} ms against "
                       f"{cpu['curl --parallel'] / count * 1000:.2f} ms)",
                       cpu[ORNIVEX_KEPT_64] / cpu["curl --parallel"], 1.0)
            if name == "L":
                target(f"{ORNIVEX_KEPT_64} peak RSS MiB / 64", max(r["rss"] for r in per_tool[ORNIVEX_KEPT_64]) / 1024 / 64,
                       1.0)
        if ORNIVEX_KEPT in wall:
            if name == "S":
                target(f"{ORNIVEX_KEPT} / curl --parallel", wall[ORNIVEX_KEPT] / wall.get("curl --parallel", float("nan")),
                       1.0)
            elif ours:
                target(f"{ORNIVEX_KEPT} / {ORNIVEX}", wall[ORNIVEX_KEPT] / ours, 1.0)
        if ORNIVEX_BEFORE in wall and ours:
            # Paired by round, as below: the load of the machine drifts over the benchmark.
            paired = med([a["wall"] / b["wall"] for a, b in zip(per_tool[ORNIVEX], per_tool[ORNIVEX_BEFORE])])
            target(f"{ORNIVEX} / the same with the build before (median of the ratios within each round; "
                   f"{ours / wall[ORNIVEX_BEFORE]:.2f} as a ratio of medians)", paired, 1.0)
        if ORNIVEX_SUMS in wall and ours:
            target(f"{ORNIVEX_SUMS} / {ORNIVEX}", wall[ORNIVEX_SUMS] / ours, 1.1)
        if ORNIVEX_SEQ in wall and "wget" in wall and name in "LM":
            target("Ornivex sequential / wget", wall[ORNIVEX_SEQ] / wall["wget"], 1.0)
        if name == "L":
            for t in (ORNIVEX, ORNIVEX_SEQ):
                if per_tool.get(t):
                    target(f"{t} peak RSS MiB / 64", max(r["rss"] for r in per_tool[t]) / 1024 / 64, 1.0)
        if ORNIVEX_SEQ_DROPPED in wall and ORNIVEX_SEQ in wall:
            # Paired by round: the two runs of a round are close in time, so the load of the machine,
            # which drifts over the benchmark, cancels out.
            handed = bench.reports.get((name, scheme, ORNIVEX_SEQ), 0)
            paired = med([a["wall"] / b["wall"] for a, b in zip(per_tool[ORNIVEX_SEQ], per_tool[ORNIVEX_SEQ_DROPPED])])
            targets.append(f"- {tag}: UI side: Ornivex sequential with its {handed} reports handed to the main "
                           f"thread / with them dropped = {paired:.2f} (median of the ratios within each round; "
                           f"{wall[ORNIVEX_SEQ] / wall[ORNIVEX_SEQ_DROPPED]:.2f} as a ratio of medians)")
    if targets:
        lines.append("Targets (ratios of median wall times from the same benchmark; lower is better):")
        lines.append("")
        lines.extend(targets)
        lines.append("")
    lines.extend(failure_lines(bench.failures))
    return "\n".join(lines)


def rtt_report(bench, started, elapsed):
    lines = []
    date = started.strftime("%Y-%m-%d %H:%M")
    rtts = ", ".join(f"{r:g}" for r in bench.args.rtt_ms)
    lines.append(f"Measured {date} on {machine()}; round trips {rtts} ms; {elapsed / 60:.1f} minutes for the "
                 "whole run" + (" (--quick: one run each)" if bench.args.quick else "") + ".")
    lines.append("Peers: " + ", ".join(tool_versions()) + ".")
    lines.append("")
    goals = []
    for (rtt, name, scheme), per_tool in bench.results.items():
        if not rtt:
            continue
        count, size, _, _ = SETS[name]
        lines.append(f"**{count} x {size_text(size)} over {scheme.upper()}, {rtt:g} ms round trip** (medians)")
        lines.append("")
        lines.append("| downloader | runs | wall s | CPU s | connections | protocol | this / curl --parallel |")
        lines.append("|---|---:|---:|---:|---:|---|---:|")
        wall = {t: med([r["wall"] for r in v]) for t, v in per_tool.items() if v}
        curl = wall.get(RTT_CURL)
        for tool, v in per_tool.items():
            if not v:
                lines.append(f"| {tool} | 0 | failed | | | | |")
                continue
            protos = sorted({r["proto"] for r in v if r["proto"]})
            ratio = f"{wall[tool] / curl:.2f}" if curl else ""
            lines.append(f"| {tool} | {len(v)} | {wall[tool]:.2f} | {med([r['cpu'] for r in v]):.2f} | "
                         f"{med([r['conn'] for r in v]):.0f} | {' / '.join(protos)} | {ratio} |")
        lines.append("")
        if name == "R8K":
            def ratio_text(tool):
                if tool not in per_tool:
                    return "not run"
                if tool not in wall:
                    return "failed (see Failures)"
                return f"{wall[tool] / curl:.2f}" if curl else "no curl --parallel figure"

            goal = ratio_text(RTT_KEPT_64)
            verdict = ""
            if curl and RTT_KEPT_64 in wall:
                verdict = " (goal <= 1.0: " + ("met" if wall[RTT_KEPT_64] <= curl else "missed") + ")"
            goals.append(f"- {count} x {size_text(size)} over {scheme.upper()} at {rtt:g} ms: "
                         f"`--keep-connections --connections 64 --per-host 64` / curl --parallel = {goal}{verdict}; "
                         f"with the default per-host limit (`--connections 64`): {ratio_text(RTT_KEPT_64_HOST6)}")
    if goals:
        lines.append("Goals (ratios of median wall times from the same run; lower is better):")
        lines.append("")
        lines.extend(goals)
        lines.append("")
    lines.extend(failure_lines(bench.failures))
    return "\n".join(lines)


def remember_report(bench, started, elapsed):
    lines = []
    date = started.strftime("%Y-%m-%d %H:%M")
    where = (f"round trips {', '.join(f'{r:g}' for r in bench.args.rtt_ms)} ms" if bench.args.rtt_ms
             else "loopback")
    lines.append(f"Measured {date} on {machine()}; {where}; {elapsed / 60:.1f} minutes for the whole run"
                 + (" (--quick: one round each)" if bench.args.quick else "") + ".")
    lines.append("")
    count, size, _, _ = SETS[REMEMBER_SET]
    flags = "--multi --keep-connections" + (" " + " ".join(REMEMBER_RTT_FLAGS) if bench.args.rtt_ms else "")
    lines.append(f"**{REMEMBER_SET}, {count} x {size_text(size)}, fetched twice into one folder** "
                 f"(`{flags}`; first and second run with `--skip-unchanged --record R`, the plain run without; "
                 "medians)")
    lines.append("")
    lines.append("| scheme | round trip | rounds | plain run s | first run s | second run s | second / first | "
                 "second / plain | second run CPU s | server CPU s, second run | lines unchanged | files written by the second run | "
                 "responses to the second run |")
    lines.append("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|")
    goals = []
    for (rtt, kind, scheme), rows in bench.remember.items():
        if kind != "unchanged" or not rows:
            continue
        ratio = med([r["ratio"] for r in rows])
        statuses = {}
        for r in rows:
            for status, n in r["statuses"].items():
                statuses.setdefault(status, set()).add(n)
        responses = ", ".join(f"{'/'.join(map(str, sorted(n)))} x {s}" for s, n in sorted(statuses.items()))
        written = max(r["written"] for r in rows)
        unchanged = min(r["unchanged"] for r in rows)
        rtt_text = f"{rtt:g} ms" if rtt else "loopback"
        lines.append(f"| {scheme.upper()} | {rtt_text} | {len(rows)} | {med([r['plain'] for r in rows]):.3f} | "
                     f"{med([r['first'] for r in rows]):.3f} | {med([r['second'] for r in rows]):.3f} | "
                     f"{ratio:.2f} | {med([r['second'] / r['plain'] for r in rows]):.2f} | "
                     f"{med([r['second_cpu'] for r in rows]):.2f} | "
                     f"{med([r['second_server'] for r in rows]):.2f} | {unchanged} | {written} | {responses} |")
        met = ratio <= 0.5 and written == 0 and unchanged == count and set(statuses) == {304}
        goals.append(f"- {REMEMBER_SET} over {scheme.upper()}, {rtt_text}: second run / first = {ratio:.2f}, "
                     f"files written {written}, lines unchanged {unchanged} of {count}, only 304s: "
                     f"{'yes' if set(statuses) == {304} else 'no'} (goal: <= 0.5 and nothing written: "
                     f"{'met' if met else 'missed'})")
    lines.append("")
    lines.append(f"**One file of {size_text(CUT_SIZE)}, its first run killed (SIGKILL) once its \".part\" held "
                 f"half, then continued** (`--multi --continue --record R`; medians)")
    lines.append("")
    lines.append("| scheme | round trip | rounds | whole file, plain run s | .part left MiB | continued run s | "
                 "continued run CPU s | bytes sent by the server | share of the file | file equal to the served one |")
    lines.append("|---|---|---:|---:|---:|---:|---:|---:|---:|---|")
    for (rtt, kind, scheme), rows in bench.remember.items():
        if kind != "resume" or not rows:
            continue
        rtt_text = f"{rtt:g} ms" if rtt else "loopback"
        whole = all(r["whole"] for r in rows)
        share = med([r["share"] for r in rows])
        exact = all(r["sent"] == CUT_SIZE - r["part"] for r in rows)
        lines.append(f"| {scheme.upper()} | {rtt_text} | {len(rows)} | {med([r['plain'] for r in rows]):.3f} | "
                     f"{med([r['part'] for r in rows]) / MIB:.1f} | {med([r['second'] for r in rows]):.3f} | "
                     f"{med([r['second_cpu'] for r in rows]):.2f} | {med([r['sent'] for r in rows]):,.0f} | "
                     f"{share:.3f} | {'yes, every round' if whole else 'NO'} |")
        met = whole and exact
        goals.append(f"- {size_text(CUT_SIZE)} over {scheme.upper()}, {rtt_text}: the continued run got "
                     f"{share:.3f} of the file, "
                     + ("exactly the bytes the .part lacked" if exact else "NOT just the bytes the .part lacked")
                     + f", file whole: {'yes' if whole else 'no'} (goal: only the missing half, whole file: "
                     f"{'met' if met else 'missed'})")
    lines.append("")
    if goals:
        lines.append("Goals:")
        lines.append("")
        lines.extend(goals)
        lines.append("")
    lines.extend(failure_lines(bench.remember_failures))
    return "\n".join(lines)


def write_readme(path, text, begin=README_BEGIN, end=README_END, heading="## Loopback benchmark results"):
    """Replaces only the text between the result markers; everything else in the file stays."""
    block = f"{begin}\n{text}\n{end}"
    current = open(path).read() if os.path.exists(path) else ""
    if begin in current and end in current:
        head, rest = current.split(begin, 1)
        tail = rest.split(end, 1)[1]
        updated = head + block + tail
    else:
        updated = current.rstrip("\n") + ("\n\n" if current else "") + heading + "\n\n" + block + "\n"
    with open(path, "w") as f:
        f.write(updated)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", required=True, help="the ornivex-bench executable")
    ap.add_argument("--before-bin", default=None,
                    help="an earlier ornivex-bench: adds its multi-threaded row to the loopback sets, run in the same "
                         "rounds, to compare a change with the code before it")
    ap.add_argument("--quick", action="store_true",
                    help="2 runs per set (1 for L and in round-trip mode) and no README update")
    ap.add_argument("--sets", default=None, help=f"default {LOOPBACK_SETS}; in round-trip mode {RTT_SETS}")
    ap.add_argument("--schemes", default="http,https")
    ap.add_argument("--tools", default="", help="comma-separated parts of downloader names to run (default all)")
    ap.add_argument("--no-limits", action="store_true", help="skip the machine's limits")
    ap.add_argument("--no-readme", action="store_true", help="print the tables only")
    ap.add_argument("--readme", default=os.path.join(here, "README.md"))
    ap.add_argument("--budget", type=float, default=30, help="minutes after which no further round starts")
    ap.add_argument("--tmpdir", default=None, help="where the data sets go (about 2.5 GiB free needed)")
    ap.add_argument("--keep", action="store_true", help="keep the working folder")
    ap.add_argument("--remember-only", action="store_true",
                    help="only the runs that remember (a second run of S with --skip-unchanged, a 256 MiB file cut "
                         "half-way and continued with --continue), on loopback or at each --rtt-ms")
    ap.add_argument("--no-remember", action="store_true",
                    help="leave out the runs that remember, which a run of the default sets and tools ends with")
    ap.add_argument("--rtt-ms", default="",
                    help="round trips of a real link, in ms, comma-separated (e.g. 40,150), added in turn by "
                         "bench/rtt_proxy.py: runs the round-trip sets and rows instead of the loopback ones")
    args = ap.parse_args()
    try:
        args.rtt_ms = [float(x) for x in args.rtt_ms.split(",") if x.strip()]
    except ValueError:
        ap.error("--rtt-ms takes numbers separated by commas")
    if any(r <= 0 for r in args.rtt_ms):
        ap.error("--rtt-ms: every round trip must be above 0")
    default_sets = RTT_SETS if args.rtt_ms else LOOPBACK_SETS
    args.sets = args.sets or default_sets
    unknown = [n for n in args.sets.split(",") if n not in SETS]
    if unknown:
        ap.error(f"unknown sets {unknown}; known: {', '.join(SETS)}")

    if args.remember_only and args.no_remember:
        ap.error("--remember-only and --no-remember exclude each other")
    args.remember = args.remember_only or (not args.no_remember and not args.tools and args.sets == default_sets)

    hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
    want = 4096 if hard == resource.RLIM_INFINITY else min(4096, hard)
    resource.setrlimit(resource.RLIMIT_NOFILE, (want, hard))
    started = datetime.datetime.now()
    t0 = time.monotonic()
    bench = Bench(args)
    try:
        limits = bench.run()
    finally:
        bench.cleanup()
    elapsed = time.monotonic() - t0
    full = not args.quick and not args.tools and args.sets == default_sets and args.schemes == "http,https"
    if not args.remember_only:
        text = rtt_report(bench, started, elapsed) if args.rtt_ms else report(bench, limits, started, elapsed)
        print(text, flush=True)
        if not args.no_readme and full:
            if args.rtt_ms:
                write_readme(args.readme, text, RTT_README_BEGIN, RTT_README_END, "## Round-trip benchmark results")
            else:
                write_readme(args.readme, text)
            log(f"tables written into {args.readme}")
    if args.remember:
        text = remember_report(bench, started, elapsed)
        print(text, flush=True)
        if not args.no_readme and not args.quick and args.schemes == "http,https":
            if args.rtt_ms:
                write_readme(args.readme, text, REMEMBER_RTT_README_BEGIN, REMEMBER_RTT_README_END,
                             "## Runs that remember, through the round-trip proxy")
            else:
                write_readme(args.readme, text, REMEMBER_README_BEGIN, REMEMBER_README_END,
                             "## Runs that remember")
            log(f"tables of the runs that remember written into {args.readme}")
    return 1 if bench.failures or bench.remember_failures else 0


if __name__ == "__main__":
    sys.exit(main())
