"""The API application: the routers under /v1/, CORS for the page's origin, one error form."""

from fastapi import FastAPI
from fastapi.middleware.cors import CORSMiddleware

from . import errors
from .db import Database
from .errors import error_response
from .routers import account, auth, catalogue, downloads, store

MAX_BODY = 64 * 1024


class BodyLimit:
    """Refuses a request body above MAX_BODY bytes before anything reads it."""

    def __init__(self, app):
        self.app = app

    async def __call__(self, scope, receive, send):
        if scope["type"] == "http":
            length = dict(scope["headers"]).get(b"content-length")
            if length is not None and (not length.isdigit() or int(length) > MAX_BODY):
                await error_response(413, "too_large", "The request is too large.")(scope, receive, send)
                return
        await self.app(scope, receive, send)


def create_app(settings):
    app = FastAPI(title="Velmoranth catalogue", openapi_url=None, docs_url=None, redoc_url=None)
    app.state.settings = settings
    app.state.database = Database(settings.database)
    errors.install(app)
    for router in (auth.router, account.router, catalogue.router, downloads.router, store.router):
        app.include_router(router, prefix="/v1")
    app.add_middleware(BodyLimit)
    # The page runs at juce://juce.backend; only that origin may read the answers (refusals too).
    app.add_middleware(CORSMiddleware, allow_origins=[settings.cors_origin], allow_methods=["GET", "POST"],
                       allow_headers=["Authorization", "Content-Type", "X-Device-Id", "X-App-Version", "X-Device-OS"],
                       max_age=600)
    return app
