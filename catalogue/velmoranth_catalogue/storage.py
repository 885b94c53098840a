"""The object storage: GET and HEAD of signed links to the files under the objects folder.
403 for an expired or forged link, 404 for a missing object, 400 for a path that is not a key."""

import mimetypes
import os

from starlette.applications import Starlette
from starlette.responses import FileResponse, JSONResponse
from starlette.routing import Route

from . import links

TYPES = {".wav": "audio/wav", ".ogg": "audio/ogg", ".mid": "audio/midi", ".png": "image/png", ".zip": "application/zip"}


def _error(status, code, message):
    return JSONResponse({"error": {"code": code, "message": message}}, status_code=status)


def create_storage(settings):
    root = os.path.realpath(settings.objects)

    async def serve(request):
        # The raw path, before any decoding: an object key never needs an escape.
        raw = request.scope.get("raw_path", b"").split(b"?", 1)[0].decode("latin-1")
        key = raw[1:]
        if not links.valid_key(key):
            return _error(400, "bad_path", "Not an object path.")
        verdict = links.check(settings.secret(), raw, request.query_params.get("expires"), request.query_params.get("sig"))
        if verdict == "expired":
            return _error(403, "link_expired", "The link has expired.")
        if verdict != "ok":
            return _error(403, "bad_signature", "The link is not valid.")
        path = os.path.realpath(os.path.join(root, key))
        if os.path.commonpath([root, path]) != root or not os.path.isfile(path):
            return _error(404, "not_found", "No such object.")
        ext = os.path.splitext(path)[1].lower()
        return FileResponse(path, media_type=TYPES.get(ext) or mimetypes.guess_type(path)[0] or "application/octet-stream",
                            headers={"Cache-Control": "private, max-age=3600"})

    return Starlette(routes=[Route("/{path:path}", serve, methods=["GET", "HEAD"])])
