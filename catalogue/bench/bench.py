#!/usr/bin/env python3
"""Benchmark of the catalogue service (a measuring program, not a test).

Starts the service with the large catalogue (200,000 generated sounds besides the demo), then
measures on loopback HTTPS, at 1, 10 and 100 concurrent clients:
  - the sound search (a mix of free text, filters and sorts), against GET /v1/ping on the same
    listener as the reference (same TLS, same sign-in check, no query);
  - an object download (a 1.7 MB WAV through a signed link), against curl fetching the same link.
Run it under the port-443 lock:  flock /tmp/vm/https443.lock catalogue/bench/bench.py
"""

import asyncio
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests"))

import httpx  # noqa: E402

from conftest import Page, Service, free_port  # noqa: E402  (also teaches the resolver *.localhost)

SECONDS = float(os.environ.get("BENCH_SECONDS", "6"))
LARGE = int(os.environ.get("BENCH_SOUNDS", "200000"))


def search_params(rng):
    words_a = ["dark", "bright", "dusty", "warm", "heavy", "deep", "vintage", "golden", "punchy", "lush"]
    words_b = ["kick", "snare", "bass", "chord", "pluck", "tabla", "dhol", "piano", "groove", "lead"]
    choice = rng.randrange(6)
    if choice == 0:
        return {"q": rng.choice(words_a) + " " + rng.choice(words_b)}
    if choice == 1:
        return {"q": rng.choice(words_b), "type": "loop", "bpmMin": "90", "bpmMax": "130", "sort": "bpm", "dir": "asc"}
    if choice == 2:
        return {"keys": "C,Am,F,G", "type": "loop"}
    if choice == 3:
        return {"category": rng.choice(words_b).title(), "sort": "name", "dir": "asc"}
    if choice == 4:
        return {"q": rng.choice(words_b), "exclude": rng.choice(words_a), "sort": "popular"}
    return {"sort": "recent", "offset": str(rng.randrange(0, 5000))}


def summary(latencies, elapsed):
    latencies.sort()
    p = lambda q: latencies[min(len(latencies) - 1, int(q * len(latencies)))] * 1000
    return len(latencies) / elapsed, p(0.50), p(0.99)


async def load(service, headers, clients, make_request):
    """Each client sends requests one after another for SECONDS; answers every latency."""
    latencies, stop_at = [], time.monotonic() + SECONDS
    limits = httpx.Limits(max_connections=clients, max_keepalive_connections=clients)
    async with httpx.AsyncClient(base_url=service.api, verify=service.ca, headers=headers, limits=limits,
                                 timeout=60) as http:
        async def client(number):
            rng = random.Random(number)
            while time.monotonic() < stop_at:
                method, url, params = make_request(rng)
                started = time.monotonic()
                answer = await http.request(method, url, params=params)
                if answer.status_code != 200:
                    raise RuntimeError("%s %s: %d %s" % (url, params, answer.status_code, answer.text[:200]))
                await answer.aread()
                latencies.append(time.monotonic() - started)
        started = time.monotonic()
        await asyncio.gather(*(client(n) for n in range(clients)))
        return summary(latencies, time.monotonic() - started)


def curl_summary(url, ca, clients):
    script = ('end=$((SECONDS + %d)); while [ $SECONDS -lt $end ]; do '
              'curl -s --cacert "%s" -o /dev/null -w "%%{http_code} %%{time_total}\\n" "%s"; done') % (
        max(1, round(SECONDS)), ca, url)
    started = time.monotonic()
    processes = [subprocess.Popen(["bash", "-c", script], stdout=subprocess.PIPE, text=True) for _ in range(clients)]
    latencies = []
    for process in processes:
        for line in process.communicate()[0].splitlines():
            status, total = line.split()
            if status != "200":
                raise RuntimeError("curl got %s" % status)
            latencies.append(float(total))
    return summary(latencies, time.monotonic() - started)


def main():
    folder = tempfile.mkdtemp(prefix="velmoranth-catalogue-bench-")
    port = free_port()
    env = dict(os.environ, VELMORANTH_CATALOGUE_API_PORT=str(port), VELMORANTH_CATALOGUE_DATA=os.path.join(folder, "data"))
    print("starting the service with %d more sounds ..." % LARGE, flush=True)
    subprocess.run([os.path.join(ROOT, "service.sh"), "start", folder, "--large", str(LARGE)], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    try:
        service = Service(folder, port)
        page = Page(service).sign_up()
        service.cli("plan-grant", page.email, "30")
        headers = {k: v for k, v in page.headers().items()}
        sound = max(page.ok("GET", "/v1/packs/2")["samples"], key=lambda s: s["size"])
        link = page.ok("POST", "/v1/samples/%d/download" % sound["id"], {"auto": False})["url"]
        print("catalogue: %d sounds; object: %s (%d bytes); %.0f s per measurement" % (
            LARGE + 35, sound["fileName"], sound["size"], SECONDS))
        print()
        print("%-34s %8s %10s %10s %10s" % ("", "clients", "req/s", "p50 ms", "p99 ms"))
        for clients in (1, 10, 100):
            search = asyncio.run(load(service, headers, clients, lambda rng: ("GET", "/v1/samples", dict(search_params(rng), limit="100"))))
            ping = asyncio.run(load(service, headers, clients, lambda rng: ("GET", "/v1/ping", None)))
            print("%-34s %8d %10.1f %10.2f %10.2f" % (("search (100 per page)", clients) + search))
            print("%-34s %8d %10.1f %10.2f %10.2f" % (("  ping (reference)", clients) + ping))
            print("%-34s %8s %10.2f %10.2f %10.2f" % ("  ratio search / ping", "", search[0] / ping[0],
                                                        search[1] / ping[1], search[2] / ping[2]), flush=True)
        for clients in (1, 10, 100) if os.environ.get("BENCH_PART", "all") == "all" else ():
            ours = asyncio.run(load(service, {}, clients, lambda rng: ("GET", link, None)))
            curl = curl_summary(link, service.ca, clients)
            print("%-34s %8d %10.1f %10.2f %10.2f" % (("object download (httpx client)", clients) + ours))
            print("%-34s %8d %10.1f %10.2f %10.2f" % (("  curl, same link (reference)", clients) + curl))
            print("%-34s %8s %10.2f %10.2f %10.2f" % ("  ratio httpx / curl", "", ours[0] / curl[0], ours[1] / curl[1],
                                                       ours[2] / curl[2]), flush=True)
            mb = ours[0] * sound["size"] / 1e6
            print("%-34s %8s %10.1f MB/s" % ("  throughput (httpx)", "", mb))
    finally:
        subprocess.run([os.path.join(ROOT, "service.sh"), "stop", folder], env=env)
        subprocess.run(["rm", "-rf", folder])


if __name__ == "__main__":
    main()
