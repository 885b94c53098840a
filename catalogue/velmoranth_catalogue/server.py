"""Runs the API and the object storage in one process, each on its own HTTPS listener."""

import asyncio
import signal
import sys

import uvicorn

from .app import create_app
from .storage import create_storage


def _config(app, host, port, settings):
    return uvicorn.Config(app, host=host, port=port, ssl_certfile=settings.tls_cert or None,
                          ssl_keyfile=settings.tls_key or None, log_level="warning", access_log=False,
                          lifespan="off", timeout_keep_alive=30)


class Server(uvicorn.Server):
    def install_signal_handlers(self):
        pass  # one handler for both servers, below


def serve(settings, ready=None):
    if not settings.database.exists():
        raise SystemExit("no database at %s: run the seed first" % settings.database)
    settings.secret()
    # sqlite3 lets go of the interpreter lock for every row it steps to; with many requests at
    # once, each row would then wait out the default 5 ms switch interval of another thread.
    sys.setswitchinterval(0.0002)
    servers = [Server(_config(create_app(settings), settings.api_host, settings.api_port, settings)),
               Server(_config(create_storage(settings), settings.storage_bind, settings.storage_port, settings))]

    def stop():
        for s in servers:
            s.should_exit = True

    async def main():
        loop = asyncio.get_running_loop()
        for sig in (signal.SIGINT, signal.SIGTERM):
            loop.add_signal_handler(sig, stop)
        tasks = [asyncio.ensure_future(s.serve()) for s in servers]
        while not all(s.started for s in servers):
            if any(t.done() for t in tasks):
                for s in servers:
                    s.should_exit = True
                await asyncio.gather(*tasks, return_exceptions=True)
                raise SystemExit("the service could not start")
            await asyncio.sleep(0.05)
        print("catalogue: API on https://%s:%d/v1/, objects on %s" % (
            settings.api_host, settings.api_port, settings.storage_origin), flush=True)
        if ready:
            open(ready, "w").close()
        await asyncio.gather(*tasks)

    asyncio.run(main())
