"""Request dependencies: the device headers, the app-version gate and the signed-in account."""

import hashlib
import time
from dataclasses import dataclass
from typing import Optional

from fastapi import Depends, Header, Path, Request

from . import queries
from .errors import ApiError


def now_ms():
    return int(time.time() * 1000)


def version_tuple(text):
    parts = []
    for part in (text or "").split("."):
        digits = "".join(c for c in part if c.isdigit())
        parts.append(int(digits) if digits else 0)
    return tuple(parts)


def settings(request: Request):
    return request.app.state.settings


def db(request: Request):
    """The request's database connection, borrowed from the pool until the answer is sent."""
    database = request.app.state.database
    connection = database.borrow()
    try:
        yield connection
    finally:
        database.give_back(connection)


@dataclass
class Device:
    id: str
    app_version: str
    os: str


def device(x_device_id: Optional[str] = Header(None), x_app_version: Optional[str] = Header(None),
           x_device_os: Optional[str] = Header(None), config=Depends(settings)) -> Device:
    """The calling device. A program older than the minimum version is sent to the update."""
    if x_device_id is not None and len(x_device_id) > 100:
        raise ApiError(400, "bad_request", "The device id is too long.")
    if x_app_version and version_tuple(x_app_version[:40]) < version_tuple(config.min_app_version):
        raise ApiError(426, "update_required",
                       "This version of Velmoranth is too old. Please update to version %s." % config.latest_app_version)
    return Device(x_device_id or "", (x_app_version or "")[:40], (x_device_os or "")[:60])


def token_hash(token):
    return hashlib.sha256(token.encode()).hexdigest()


def account_barred(account):
    if account["status"] == "blocked":
        return ApiError(403, "account_blocked", "This account has been blocked. Contact support if you think this is a mistake.")
    if account["status"] == "suspended":
        return ApiError(403, "account_suspended", "This account is suspended for now. Contact support to find out more.")
    return None


@dataclass
class Session:
    account: dict
    token_hash: str
    device: Device

    @property
    def account_id(self):
        return self.account["id"]

    def has_plan(self):
        expires = self.account["plan_expires_at"]
        return expires is not None and expires > now_ms()


def session(authorization: Optional[str] = Header(None), current: Device = Depends(device), connection=Depends(db)) -> Session:
    """The signed-in account. Its token only works from the device that signed in."""
    if not authorization or not authorization.startswith("Bearer ") or len(authorization) > 300:
        raise ApiError(401, "unauthorized", "Please sign in.")
    hashed = token_hash(authorization[len("Bearer "):])
    row = queries.session(connection, hashed)
    if row is None:
        raise ApiError(401, "unauthorized", "Your session ended. Please sign in again.")
    if row["device_id"] != current.id:
        raise ApiError(401, "device_mismatch",
                       "Your account was signed in on another device. Please sign in again on this one.")
    account = queries.account_by_id(connection, row["account_id"])
    barred = account_barred(account)
    if barred:
        raise barred
    return Session(dict(account), hashed, current)


def ident():
    """A path id: a positive number of at most twelve digits."""
    return Path(..., ge=1, le=999_999_999_999)
