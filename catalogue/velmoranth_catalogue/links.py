"""Signed object links: an HMAC-SHA256 over the object's path and the link's expiry time."""

import hashlib
import hmac
import re
import time
import urllib.parse

# An object key is one to eight parts of letters, digits, dots, hyphens and underscores, none of
# them "." or "..": nothing in it can leave the objects folder.
_PART = re.compile(r"^[A-Za-z0-9_][A-Za-z0-9._-]{0,127}$")


def valid_key(key):
    parts = key.split("/")
    return 0 < len(parts) <= 8 and len(key) <= 512 and all(_PART.match(p) and p not in (".", "..") for p in parts)


def signature(secret, path, expires):
    return hmac.new(secret, ("%s\n%d" % (path, expires)).encode(), hashlib.sha256).hexdigest()


def sign(settings, key, lifetime=None, now=None):
    """The link to an object, valid for the link lifetime from now."""
    if not valid_key(key):
        raise ValueError("bad object key %r" % key)
    path = "/" + key
    expires = int(now if now is not None else time.time()) + (lifetime if lifetime is not None else settings.link_lifetime)
    query = urllib.parse.urlencode({"expires": expires, "sig": signature(settings.secret(), path, expires)})
    return settings.storage_origin + path + "?" + query


def check(secret, path, expires, sig, now=None):
    """'ok', 'expired' or 'forged' for a link's path and query values."""
    try:
        when = int(expires)
    except (TypeError, ValueError):
        return "forged"
    if not isinstance(sig, str) or not hmac.compare_digest(signature(secret, path, when), sig):
        return "forged"
    return "ok" if when >= int(now if now is not None else time.time()) else "expired"
