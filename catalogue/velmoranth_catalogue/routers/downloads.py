"""Signed links to previews and downloads, with the account's rights: sounds of free packs
download without a plan, all others need one; every download counts in the library."""

import json

from fastapi import APIRouter, Depends

from .. import links, models, queries
from ..db import Transaction
from ..deps import Session, db, ident, session, settings
from ..errors import not_found, plan_required

router = APIRouter()


def may_download(current: Session, access):
    return access == "free" or current.has_plan()


def _sound(connection, sound_id):
    row = queries.sound(connection, sound_id)
    if row is None:
        raise not_found("Sound not found")
    return row


@router.get("/samples/{sound_id}/preview")
def preview(sound_id: int = ident(), current: Session = Depends(session), connection=Depends(db), config=Depends(settings)):
    return {"url": links.sign(config, _sound(connection, sound_id)["preview_object"])}


def _record_downloads(connection, current, rows):
    with Transaction(connection):
        queries.add_to_library(connection, current.account_id, rows)
        queries.add_sound_popularity(connection, [r["id"] for r in rows])
        for pack_id in {r["pack_id"] for r in rows}:
            queries.add_pack_popularity(connection, pack_id)


@router.post("/samples/{sound_id}/download")
def download(body: models.DownloadRequest, sound_id: int = ident(), current: Session = Depends(session),
             connection=Depends(db), config=Depends(settings)):
    row = _sound(connection, sound_id)
    if not may_download(current, row["pack_access"]):
        raise plan_required("Downloading sounds from “%s” needs a plan." % row["pack_name"])
    _record_downloads(connection, current, [row])
    return {"url": links.sign(config, row["download_object"]), "fileName": row["file_name"], "folder": row["folder"]}


@router.post("/download-links")
def download_links(body: models.DownloadLinks, current: Session = Depends(session), connection=Depends(db),
                   config=Depends(settings)):
    rows = queries.sounds_by_ids(connection, list(dict.fromkeys(body.ids)))
    if any(not may_download(current, r["pack_access"]) for r in rows):
        raise plan_required("Downloading these sounds needs a plan.")
    _record_downloads(connection, current, rows)
    return {"links": [{"id": r["id"], "url": links.sign(config, r["download_object"]), "pack": r["pack_name"],
                       "folder": r["folder"], "fileName": r["file_name"], "size": r["size"]} for r in rows]}


def _midi(connection, midi_id):
    row = queries.midi_item(connection, midi_id)
    if row is None:
        raise not_found("MIDI file not found")
    return row


@router.get("/midi/{midi_id}/preview")
def midi_preview(midi_id: int = ident(), current: Session = Depends(session), connection=Depends(db), config=Depends(settings)):
    row = _midi(connection, midi_id)
    notes = json.loads(row["notes"])
    limited = not may_download(current, row["pack_access"])
    limit_beats = config.midi_preview_beats if limited else 0
    if limited:
        end = limit_beats * row["ppq"]
        notes = [[start, min(length, end - start), pitch, velocity] for start, length, pitch, velocity in notes if start < end]
    return {"ppq": row["ppq"], "bpm": row["bpm"] or 0, "notes": notes, "limited": limited, "limitBeats": limit_beats}


@router.post("/midi/{midi_id}/download")
def midi_download(body: models.DownloadRequest, midi_id: int = ident(), current: Session = Depends(session),
                  connection=Depends(db), config=Depends(settings)):
    row = _midi(connection, midi_id)
    if not may_download(current, row["pack_access"]):
        raise plan_required("Downloading MIDI files needs a plan.")
    return {"url": links.sign(config, row["object"]), "pack": row["pack_name"], "fileName": row["file_name"],
            "folder": row["folder"]}


@router.get("/packs/{pack_id}/demo")
def demo(pack_id: int = ident(), current: Session = Depends(session), connection=Depends(db), config=Depends(settings)):
    row = queries.pack(connection, pack_id)
    if row is None:
        raise not_found("Pack not found")
    return {"url": links.sign(config, row["demo_object"]) if row["demo_object"] else ""}


@router.post("/products/{product_id}/download")
def product_download(body: models.ProductDownload, product_id: int = ident(), current: Session = Depends(session),
                     connection=Depends(db), config=Depends(settings)):
    product = queries.product(connection, product_id)
    file = queries.product_file(connection, product_id, body.fileId) if product else None
    if file is None:
        raise not_found("File not found")
    if product["access"] != "free" and not current.has_plan():
        raise plan_required("“%s” is for members. Get a plan to download it." % product["name"])
    queries.count_product_download(connection, product_id)
    url = links.sign(config, file["target"]) if file["kind"] == "upload" else file["target"]
    return {"url": url, "version": product["version"]}
