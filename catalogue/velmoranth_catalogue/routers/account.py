"""The signed-in account: its record, library, follows, notifications, feedback, codes and invites."""

from typing import Optional

from fastapi import APIRouter, Depends, Query

from .. import models, queries, records
from ..deps import Session, db, now_ms, session, settings
from ..errors import ApiError, bad_request

router = APIRouter()


@router.get("/me")
def me(current: Session = Depends(session), connection=Depends(db), config=Depends(settings)):
    account = current.account
    active = current.has_plan()
    return {
        "email": account["email"],
        "name": account["name"],
        "watermark": not active,
        "plan": {"active": active, "name": account["plan_name"] if active else None,
                 "expiresAt": account["plan_expires_at"] if active else None},
        "app": {"latest": config.latest_app_version, "updateUrl": config.update_url},
        "announcements": [{"id": a["id"], "title": a["title"], "message": a["message"], "linkUrl": a["link_url"],
                           "linkLabel": a["link_label"], "tone": a["tone"]} for a in queries.announcements(connection)],
    }


LIBRARY_PAGE = 1000


@router.get("/library")
def library(after: int = Query(0, ge=0, le=999_999_999_999), current: Session = Depends(session), connection=Depends(db)):
    rows, more = queries.library_page(connection, current.account_id, after, LIBRARY_PAGE)
    items = [{"id": str(r["sound_id"]), "size": r["size"]} for r in rows]
    return {"items": items, "next": rows[-1]["sound_id"] if more else None}


@router.get("/follows")
def follows(current: Session = Depends(session), connection=Depends(db)):
    return {"follows": [{"kind": r["kind"], "value": r["value"]} for r in queries.follows(connection, current.account_id)]}


@router.post("/follows")
def set_follow(body: models.Follow, current: Session = Depends(session), connection=Depends(db)):
    value = body.value.strip()
    if not value:
        raise bad_request("Nothing to follow.")
    queries.set_follow(connection, current.account_id, body.kind, value, body.on)
    return {"ok": True}


@router.get("/notifications")
def notifications(since: Optional[int] = Query(None, ge=0), current: Session = Depends(session), connection=Depends(db)):
    since = since if since is not None else now_ms() - 14 * queries.DAY_MS
    entries = []
    for row in queries.followed_packs_since(connection, current.account_id, since):
        new = row["published_at"] >= since
        entries.append({"reason": "new" if new else "updated",
                        "at": row["published_at"] if new else row["updated_at"], "pack": records.pack(row)})
    return {"notifications": entries}


@router.post("/feedback")
def feedback(body: models.Feedback, current: Session = Depends(session), connection=Depends(db)):
    message = body.message.strip()
    sample = int(str(body.sampleId).lstrip("m")) if body.sampleId is not None else None
    if not message and sample is None:
        raise bad_request("Please describe what happened.")
    queries.add_feedback(connection, current.account_id, body.kind, message, sample, body.packId)
    return {"ok": True}


@router.post("/coupons/redeem")
def redeem(body: models.Redeem, current: Session = Depends(session), connection=Depends(db)):
    result = queries.redeem_coupon(connection, body.code.strip().upper(), current.account_id)
    if result == "unknown":
        raise ApiError(404, "coupon_not_found", "This code doesn't exist. Check it and try again.")
    if result == "used":
        raise ApiError(409, "coupon_used", "You have already used this code.")
    if result == "used_up":
        raise ApiError(410, "coupon_used_up", "This code has been used up.")
    coupon, expires = result
    return {"days": coupon["days"], "plan": coupon["plan_name"], "expiresAt": expires}


@router.get("/referral")
def referral(current: Session = Depends(session), connection=Depends(db), config=Depends(settings)):
    invited, rewarded = queries.referral_counts(connection, current.account_id)
    return {"code": current.account["referral_code"], "signupDays": config.signup_days,
            "rewardDays": config.reward_days, "invited": invited, "rewarded": rewarded, "trialDays": config.trial_days}
