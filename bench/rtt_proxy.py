#!/usr/bin/env python3
"""A TCP proxy on 127.0.0.1 that gives loopback the round trip of a real link.

Every chunk is delayed by half the round trip in each direction, without limiting throughput (chunks
are pipelined, each leaves when its own delay is over), and a new connection pays one more round trip
before its first byte, as a TCP handshake does. TLS passes through untouched, so HTTPS and HTTP/2 work
as against the server itself.

    bench/rtt_proxy.py --rtt-ms 40 --listen 8443 --upstream 127.0.0.1:443

benchmark.py starts one in front of nginx for its round-trip mode; run alone it serves until Ctrl+C.
"""

import argparse
import asyncio
import contextlib
import signal
import time

CHUNK = 64 * 1024


async def pump(reader, writer, delay):
    """Copies reader to writer, each chunk `delay` seconds after it was read; EOF is passed on likewise."""
    queue = asyncio.Queue()

    async def read():
        while True:
            data = await reader.read(CHUNK)
            queue.put_nowait((time.monotonic() + delay, data))
            if not data:
                return

    async def write():
        while True:
            due, data = await queue.get()
            wait = due - time.monotonic()
            if wait > 0:
                await asyncio.sleep(wait)
            if not data:
                if writer.can_write_eof():
                    writer.write_eof()
                return
            writer.write(data)
            await writer.drain()

    try:
        await asyncio.gather(read(), write())
    except (ConnectionError, OSError):
        pass


async def handle(client_reader, client_writer, upstream, rtt):
    try:
        # The handshake's round trip, which a loopback connect does not cost.
        await asyncio.sleep(rtt)
        server_reader, server_writer = await asyncio.open_connection(*upstream)
    except OSError:
        client_writer.close()
        return
    try:
        await asyncio.gather(pump(client_reader, server_writer, rtt / 2), pump(server_reader, client_writer, rtt / 2))
    finally:
        for w in (client_writer, server_writer):
            with contextlib.suppress(Exception):
                w.close()


async def serve(listen_port, upstream, rtt, ready=None):
    # The loop holds tasks only weakly: a connection whose sockets are both idle would otherwise be
    # collected mid-transfer ("Task was destroyed but it is pending").
    connections = set()

    def accept(reader, writer):
        task = asyncio.get_running_loop().create_task(handle(reader, writer, upstream, rtt))
        connections.add(task)
        task.add_done_callback(connections.discard)

    server = await asyncio.start_server(accept, "127.0.0.1", listen_port, reuse_address=True, backlog=1024)
    if ready:
        ready(server.sockets[0].getsockname()[1])
    async with server:
        await server.serve_forever()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--rtt-ms", type=float, required=True, help="the round trip to add, in milliseconds")
    ap.add_argument("--listen", type=int, default=0, help="the port on 127.0.0.1 (0: any free one)")
    ap.add_argument("--upstream", required=True, help="HOST:PORT of the server, on 127.0.0.1")
    args = ap.parse_args()
    host, port = args.upstream.rsplit(":", 1)
    if host not in ("127.0.0.1", "localhost"):
        ap.error("the upstream must be on 127.0.0.1")
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    asyncio.run(
        serve(args.listen, ("127.0.0.1", int(port)), args.rtt_ms / 1000.0, lambda p: print(p, flush=True))
    )


if __name__ == "__main__":
    main()
