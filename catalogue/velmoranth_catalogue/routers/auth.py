"""Sign-up, sign-in and sign-out. A token is bound to the device that signed in."""

import re
import secrets

from argon2 import PasswordHasher
from argon2.exceptions import InvalidHash, VerificationError
from fastapi import APIRouter, Depends

from .. import models, queries
from ..db import Transaction
from ..deps import Device, Session, account_barred, db, device, session, settings, token_hash
from ..errors import ApiError

router = APIRouter()
hasher = PasswordHasher()  # Argon2id with the library's defaults
# Compared against when the e-mail is unknown, so that both cases take as long.
_unknown = hasher.hash(secrets.token_hex(16))
EMAIL = re.compile(r"^[^\s@]+@[^\s@]*\.[^\s@]*$")


def _signed_in(connection, account_id, current: Device, device_name):
    token = secrets.token_urlsafe(32)
    queries.create_session(connection, token_hash(token), account_id, current.id, device_name, current.os)
    return {"token": token}


def _device_required(current: Device):
    if not current.id:
        raise ApiError(400, "device_required", "Velmoranth could not identify this computer. Please restart it.")


@router.post("/auth/login")
def login(body: models.Login, current: Device = Depends(device), connection=Depends(db)):
    _device_required(current)
    account = queries.account_by_email(connection, body.email.strip())
    try:
        hasher.verify(account["password_hash"] if account else _unknown, body.password)
    except (VerificationError, InvalidHash):
        account = None
    if account is None:
        raise ApiError(401, "invalid_credentials", "Wrong email or password.")
    barred = account_barred(account)
    if barred:
        raise barred
    if hasher.check_needs_rehash(account["password_hash"]):
        queries.set_password_hash(connection, account["id"], hasher.hash(body.password))
    return _signed_in(connection, account["id"], current, body.deviceName)


@router.post("/auth/signup")
def signup(body: models.Signup, current: Device = Depends(device), connection=Depends(db), config=Depends(settings)):
    _device_required(current)
    email, name = body.email.strip(), body.name.strip()
    if not EMAIL.match(email):
        raise ApiError(400, "invalid_email", "Enter a valid email address.")
    if not name:
        raise ApiError(400, "bad_request", "Enter your name.")
    password_hash = hasher.hash(body.password)
    with Transaction(connection):
        referrer = None
        if body.referralCode is not None:
            referrer = queries.account_by_referral(connection, body.referralCode.strip().upper())
            if referrer is None:
                raise ApiError(400, "invalid_referral", "This invite code doesn't exist.")
        account_id = queries.create_account(connection, email, name, password_hash, referrer["id"] if referrer else None)
        if account_id is None:
            raise ApiError(409, "email_taken", "An account with this email already exists. Sign in instead.")
        days = config.trial_days + (config.signup_days if referrer else 0)
        if days > 0:
            queries.extend_plan(connection, account_id, "Trial", days)
        if referrer is not None and config.reward_days > 0:
            queries.extend_plan(connection, referrer["id"], referrer["plan_name"] or "Referral bonus", config.reward_days)
            queries.mark_referral_rewarded(connection, account_id)
        return _signed_in(connection, account_id, current, body.deviceName)


@router.post("/auth/logout")
def logout(current: Session = Depends(session), connection=Depends(db)):
    queries.delete_session(connection, current.token_hash)
    return {"ok": True}


@router.get("/ping")
def ping(current: Session = Depends(session)):
    return {"ok": True}
