"""The plans on sale and how to buy one by message."""

from fastapi import APIRouter, Depends

from .. import queries, records
from ..deps import Session, db, session

router = APIRouter()


@router.get("/store")
def store(current: Session = Depends(session), connection=Depends(db)):
    info = queries.store_info(connection)
    return {
        "plans": [records.plan(row) for row in queries.plans(connection)],
        "contact": {"telegram": info.get("telegram", ""), "whatsapp": info.get("whatsapp", ""),
                    "email": info.get("email", "")},
        "message": info.get("message", ""),
    }
