"""The catalogue: home sections, packs, sounds with search, MIDI items, recommendations,
navigation, product sections and products, and the images the page shows."""

import difflib
import json
import re
import threading
import time
from typing import Optional

from fastapi import APIRouter, Depends, Path, Query, Request
from fastapi.responses import FileResponse, JSONResponse

from .. import links, queries, records
from ..deps import Session, db, ident, session, settings
from ..errors import bad_request, not_found

router = APIRouter()

SECTION_TITLES = {
    "featured": ("Featured", "Hand-picked packs"),
    "new": ("New releases", "The latest packs"),
    "popular": ("Most popular", "What everyone is using"),
    "western": ("Western packs", "Trap, hip hop, pop, EDM and more"),
    "indian": ("Indian packs", "Bollywood, Punjabi, classical and more"),
}
HOME_PACKS = 12


@router.get("/home")
def home(current: Session = Depends(session), connection=Depends(db)):
    sections = []
    banners = queries.banners(connection)
    for banner in banners[:1]:
        sections.append(_banner(banner))
    for section_id, (title, subtitle) in SECTION_TITLES.items():
        rows, more = queries.packs(connection, section=section_id, limit=HOME_PACKS)
        if rows:
            sections.append({"id": section_id, "kind": "packs", "title": title, "subtitle": subtitle,
                             "packs": [records.pack(r) for r in rows], "hasMore": more})
    for banner in banners[1:]:
        sections.append(_banner(banner))
    return {"sections": sections}


def _banner(row):
    return {"id": "banner-%d" % row["id"], "kind": "banner", "title": row["title"], "subtitle": row["subtitle"],
            "packs": [], "image": "/v1/home/banners/%d/image" % row["id"], "linkUrl": row["link_url"],
            "linkPack": row["link_pack"]}


@router.get("/packs")
def packs(q: str = Query("", max_length=100), section: Optional[str] = Query(None, regex="^(featured|new|popular|western|indian)$"),
          midi: Optional[str] = Query(None, regex="^[01]$"), offset: int = Query(0, ge=0, le=1_000_000),
          limit: int = Query(60, ge=1, le=200), current: Session = Depends(session), connection=Depends(db)):
    rows, more = queries.packs(connection, section=section, q=q, midi=midi == "1", offset=offset, limit=limit)
    return {"packs": [records.pack(r) for r in rows], "hasMore": more}


def _pack_row(connection, pack_id):
    row = queries.pack(connection, pack_id)
    if row is None:
        raise not_found("Pack not found")
    return row


@router.get("/packs/{pack_id}")
def pack(pack_id: int = ident(), current: Session = Depends(session), connection=Depends(db)):
    row = _pack_row(connection, pack_id)
    return {"pack": records.pack(row), "samples": [records.sound(s) for s in queries.pack_sounds(connection, pack_id)]}


@router.get("/packs/{pack_id}/midi")
def pack_midi(pack_id: int = ident(), current: Session = Depends(session), connection=Depends(db)):
    _pack_row(connection, pack_id)
    return {"midi": [records.midi(m) for m in queries.pack_midi(connection, pack_id)]}


@router.get("/packs/{pack_id}/cover")
def cover(pack_id: int = ident(), connection=Depends(db), config=Depends(settings)):
    row = _pack_row(connection, pack_id)
    return _image(config, row["cover_object"])


@router.get("/home/banners/{banner_id}/image")
def banner_image(banner_id: int = ident(), connection=Depends(db), config=Depends(settings)):
    row = queries.banner(connection, banner_id)
    return _image(config, row["image_object"] if row else None)


def _image(config, key):
    if not key or not links.valid_key(key) or not (config.objects / key).is_file():
        raise not_found("No image.")
    return FileResponse(config.objects / key, media_type="image/png", headers={"Cache-Control": "public, max-age=86400"})


# --- sounds and search ---------------------------------------------------------------------------

KEY = re.compile(r"^([A-Ga-g])([#b]?)(m?)$")
FLATS = {"Db": "C#", "Eb": "D#", "Gb": "F#", "Ab": "G#", "Bb": "A#"}
NOTE_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]


def key_name(text):
    """The key's name with sharps ("Bbm" reads "A#m"); None when it is not a key."""
    match = KEY.match(text.strip())
    if not match:
        return None
    note = match.group(1).upper() + match.group(2)
    note = FLATS.get(note, note)
    if note not in NOTE_NAMES:
        # E#, B#, Cb and Fb are spelt on the neighbouring note.
        base = NOTE_NAMES.index(note[0])
        note = NOTE_NAMES[(base + (1 if note[1] == "#" else -1)) % 12]
    return note + match.group(3)


def _bpm(text, name):
    if text in (None, ""):
        return None
    if not re.match(r"^[0-9]{1,3}$", text) or not 1 <= int(text) <= 999:
        raise bad_request("%s must be a whole number from 1 to 999." % name)
    return int(text)


class Vocabulary:
    """The words of the sound index, for spelling suggestions; refreshed once a minute."""

    def __init__(self):
        self.lock = threading.Lock()
        self.words, self.read_at = [], 0.0

    def get(self, connection):
        with self.lock:
            if time.monotonic() - self.read_at > 60:
                self.words, self.read_at = queries.search_vocabulary(connection), time.monotonic()
            return self.words


vocabulary = Vocabulary()


def did_you_mean(connection, found):
    known = vocabulary.get(connection)
    corrected, changed = [], False
    for word in found:
        if any(w.startswith(word) for w in known):
            corrected.append(word)
            continue
        close = difflib.get_close_matches(word, known, n=1, cutoff=0.7)
        if not close:
            return None
        corrected.append(close[0])
        changed = True
    return corrected if changed else None


@router.get("/samples")
def samples(request: Request, q: str = Query("", max_length=200), exclude: str = Query("", max_length=200),
            type: str = Query("", regex="^(|all|loop|oneshot)$"), key: str = Query("", max_length=8),
            keys: str = Query("", max_length=200), tag: str = Query("", max_length=60),
            bpmMin: str = Query("", max_length=6), bpmMax: str = Query("", max_length=6),
            category: str = Query("", max_length=500), packId: Optional[int] = Query(None, ge=1, le=999_999_999_999),
            sort: str = Query("recent", regex="^(recent|name|bpm|duration|key|popular)$"),
            dir: str = Query("desc", regex="^(asc|desc)$"), offset: int = Query(0, ge=0, le=1_000_000),
            limit: int = Query(100, ge=1, le=200), current: Session = Depends(session), connection=Depends(db)):
    filters = {"q": queries.words(q), "exclude": queries.words(exclude), "type": type if type in ("loop", "oneshot") else "",
               "tag": tag.strip(), "bpmMin": _bpm(bpmMin, "bpmMin"), "bpmMax": _bpm(bpmMax, "bpmMax"),
               "category": category.strip(), "packId": packId, "sort": sort, "dir": dir}
    wanted = [k for k in keys.split(",") if k.strip()] if keys.strip() else ([key] if key.strip() else [])
    filters["keys"] = [key_name(k) for k in wanted[:24]]
    if None in filters["keys"]:
        raise bad_request("Unknown key.")
    rows, more = queries.search_sounds(connection, filters, offset, limit)
    suggestion = None
    if not rows and offset == 0 and filters["q"]:
        corrected = did_you_mean(connection, filters["q"])
        if corrected:
            rows, more = queries.search_sounds(connection, dict(filters, q=corrected), offset, limit)
            suggestion = " ".join(corrected) if rows else None
    # Plain rows of texts and numbers: sent as they are, past FastAPI's generic encoder (the
    # largest answer of the service, and its most frequent).
    return JSONResponse({"samples": [records.sound(r) for r in rows], "hasMore": more, "didYouMean": suggestion})


@router.get("/categories")
def categories(current: Session = Depends(session), connection=Depends(db)):
    return {"categories": [{"category": r["category"], "count": r["count"]} for r in queries.categories(connection)]}


@router.get("/samples/{sound_id}/similar")
def similar(sound_id: int = ident(), current: Session = Depends(session), connection=Depends(db)):
    row = queries.sound(connection, sound_id)
    if row is None:
        raise not_found("Sound not found")
    return {"samples": [records.sound(r) for r in queries.similar_sounds(connection, row)], "ready": True}


@router.get("/for-you")
def for_you(current: Session = Depends(session), connection=Depends(db)):
    liked = queries.library_categories(connection, current.account_id)
    followed = queries.followed_packs(connection, current.account_id)
    because = [f["value"] for f in queries.follows(connection, current.account_id) if f["kind"] != "pack"] + liked
    return {"packs": [records.pack(r) for r in followed],
            "samples": [records.sound(r) for r in queries.recommended_sounds(connection, current.account_id, liked)],
            "because": list(dict.fromkeys(because))[:6]}


# --- navigation and products ---------------------------------------------------------------------

@router.get("/nav")
def nav(current: Session = Depends(session), connection=Depends(db)):
    return {"nav": [{"key": r["key"], "label": r["label"], "icon": r["icon"], "sectionId": r["section_id"]}
                    for r in queries.nav_items(connection)]}


@router.get("/sections/{section_id}")
def section(section_id: int = ident(), current: Session = Depends(session), connection=Depends(db)):
    row = queries.section(connection, section_id)
    if row is None:
        raise not_found("Section not found")
    rows = queries.section_products(connection, section_id)
    products = [records.product(p) for p in rows]
    featured = [p for p, r in zip(products, rows) if r["featured"]]
    return {"id": row["id"], "name": row["name"], "icon": row["icon"], "description": row["description"],
            "featured": featured, "newReleases": products[:8],
            "popular": sorted(products, key=lambda p: -p["downloadCount"])[:8], "products": products}


def _product_row(connection, product_id):
    row = queries.product(connection, product_id)
    if row is None:
        raise not_found("Product not found")
    return row


@router.get("/products/{product_id}")
def product(product_id: int = ident(), current: Session = Depends(session), connection=Depends(db)):
    row = _product_row(connection, product_id)
    return records.product(row, queries.product_files(connection, product_id))


@router.get("/products/{product_id}/thumb")
def product_thumb(product_id: int = ident(), connection=Depends(db), config=Depends(settings)):
    return _image(config, _product_row(connection, product_id)["thumb_object"])


@router.get("/products/{product_id}/shots/{number}")
def product_shot(product_id: int = ident(), number: int = Path(..., ge=0, le=99), connection=Depends(db), config=Depends(settings)):
    shots = json.loads(_product_row(connection, product_id)["shot_objects"])
    return _image(config, shots[number] if 0 <= number < len(shots) else None)
