"""The catalogue's answers, field by field as the page reads them."""

import re

import pytest

from conftest import error_of

PACK_FIELDS = {"id": int, "name": str, "description": str, "genre": str, "tags": list, "color": str, "featured": bool,
               "region": str, "sampleCount": int, "loopCount": int, "oneShotCount": int, "categories": list,
               "hasCover": bool, "access": str, "totalBytes": int, "midiCount": int}
SOUND_FIELDS = {"id": int, "packId": int, "packName": str, "name": str, "format": str, "category": str, "type": str,
                "key": str, "duration": float, "sampleRate": int, "channels": int, "size": int, "peaks": str,
                "labels": list, "folder": str, "fileName": str}


def check_pack(pack):
    for field, kind in PACK_FIELDS.items():
        assert isinstance(pack[field], kind), (field, pack)
    assert re.match(r"^#[0-9a-f]{6}$", pack["color"])
    assert pack["region"] in ("western", "indian") and pack["access"] in ("free", "early", "premium")
    assert all(isinstance(t, str) for t in pack["tags"] + pack["categories"])
    for field in ("earlyUntil", "publishedAt", "updatedAt"):
        assert pack[field] is None or isinstance(pack[field], int)
    assert pack["sampleCount"] == pack["loopCount"] + pack["oneShotCount"]


def check_sound(sound):
    for field, kind in SOUND_FIELDS.items():
        assert isinstance(sound[field], kind), (field, sound)
    assert 1 <= sound["id"] <= 999_999_999_999
    assert sound["type"] in ("loop", "oneshot")
    assert sound["bpm"] is None or (isinstance(sound["bpm"], int) and sound["bpm"] > 0)
    assert re.match(r"^[A-Za-z0-9+/]+=*$", sound["peaks"])
    assert len(sound["labels"]) <= 12


def test_home_sections(page):
    sections = page.ok("GET", "/v1/home")["sections"]
    ids = [s["id"] for s in sections]
    assert {"featured", "new", "popular", "western", "indian"} <= set(ids)
    assert "banner-1" in ids
    for section in sections:
        assert isinstance(section["title"], str) and isinstance(section["subtitle"], str)
        if section["kind"] == "banner":
            assert re.match(r"^/v1/home/banners/[0-9]+/image$", section["image"])
            image = page.http.get(section["image"])
            assert image.status_code == 200 and image.content.startswith(b"\x89PNG")
            assert isinstance(section["linkPack"], int)
        else:
            assert section["kind"] == "packs" and section["packs"] and isinstance(section["hasMore"], bool)
            for pack in section["packs"]:
                check_pack(pack)
    assert all(p["region"] == "indian" for p in next(s for s in sections if s["id"] == "indian")["packs"])
    assert all(p["featured"] for p in next(s for s in sections if s["id"] == "featured")["packs"])


def test_packs_paging_and_filters(page):
    first = page.ok("GET", "/v1/packs", limit=2)
    second = page.ok("GET", "/v1/packs", limit=2, offset=2)
    assert len(first["packs"]) == 2 and first["hasMore"] is True
    assert not {p["id"] for p in first["packs"]} & {p["id"] for p in second["packs"]}
    everything = page.ok("GET", "/v1/packs", limit=100)
    assert everything["hasMore"] is False and len(everything["packs"]) == 6  # the draft is not listed
    assert [p["name"] for p in page.ok("GET", "/v1/packs", q="tabla")["packs"]] == ["Monsoon Tabla"]
    assert {p["name"] for p in page.ok("GET", "/v1/packs", midi="1")["packs"]} == {"Velvet Keys", "Raga Melodies"}
    assert {p["region"] for p in page.ok("GET", "/v1/packs", section="western")["packs"]} == {"western"}


def test_pack_with_sounds_and_cover(page):
    answer = page.ok("GET", "/v1/packs/1")
    check_pack(answer["pack"])
    assert answer["pack"]["hasCover"] is True and answer["pack"]["sampleCount"] == len(answer["samples"])
    for sound in answer["samples"]:
        check_sound(sound)
        assert sound["packId"] == 1 and sound["packName"] == "Midnight Trap Drums"
    loops = [s for s in answer["samples"] if s["type"] == "loop"]
    assert {s["bpm"] for s in loops} == {140, 150, 90}
    assert {s["folder"] for s in answer["samples"]} >= {"Loops", "One-shots/Kicks"}
    cover = page.http.get("/v1/packs/1/cover")
    assert cover.status_code == 200 and cover.headers["content-type"] == "image/png"
    assert error_of(page.get("/v1/packs/999")) == (404, "not_found")
    assert page.get("/v1/packs/999").json()["error"]["message"] == "Pack not found"
    assert error_of(page.get("/v1/packs/7")) == (404, "not_found")  # a draft


def test_midi_items(page):
    items = page.ok("GET", "/v1/packs/2/midi")["midi"]
    assert len(items) == 5
    for item in items:
        for field, kind in {"id": int, "packId": int, "packName": str, "name": str, "fileName": str, "folder": str,
                            "size": int, "key": str, "bars": int, "duration": float, "noteCount": int, "lowNote": int,
                            "highNote": int, "shape": str}.items():
            assert isinstance(item[field], kind), (field, item)
        assert item["id"] > 0 and item["bpm"] > 0 and 0 <= item["lowNote"] <= item["highNote"] <= 127
        assert re.match(r"^[A-Za-z0-9+/]*=*$", item["shape"]) and item["fileName"].endswith(".mid")
    assert page.ok("GET", "/v1/packs/1/midi")["midi"] == []


def test_categories(page):
    entries = page.ok("GET", "/v1/categories")["categories"]
    names = [e["category"] for e in entries]
    assert "Drums / Kicks" in names and "Percussion / Tabla" in names and all(names)


def test_similar_and_for_you(member):
    pack = member.ok("GET", "/v1/packs/1")["samples"]
    kick = next(s for s in pack if s["category"] == "Drums / Kicks")
    similar = member.ok("GET", "/v1/samples/%d/similar" % kick["id"])
    assert similar["ready"] is True and similar["samples"]
    assert all(s["category"] == "Drums / Kicks" and s["id"] != kick["id"] for s in similar["samples"])
    empty = member.ok("GET", "/v1/for-you")
    assert empty == {"packs": [], "samples": [], "because": []}
    member.ok("POST", "/v1/samples/%d/download" % kick["id"], {"auto": False})
    member.ok("POST", "/v1/follows", {"kind": "genre", "value": "Indian Classical", "on": True})
    suggested = member.ok("GET", "/v1/for-you")
    assert {p["name"] for p in suggested["packs"]} == {"Monsoon Tabla", "Raga Melodies"}
    assert suggested["samples"] and all(s["category"] == "Drums / Kicks" for s in suggested["samples"])
    assert kick["id"] not in [s["id"] for s in suggested["samples"]]
    assert suggested["because"] == ["Indian Classical", "Drums / Kicks"]


def test_follows_and_notifications(service, page):
    assert page.ok("GET", "/v1/follows") == {"follows": []}
    page.ok("POST", "/v1/follows", {"kind": "pack", "value": "6", "on": True})
    page.ok("POST", "/v1/follows", {"kind": "genre", "value": "EDM", "on": True})
    page.ok("POST", "/v1/follows", {"kind": "genre", "value": "EDM", "on": True})
    assert page.ok("GET", "/v1/follows")["follows"] == [{"kind": "pack", "value": "6"}, {"kind": "genre", "value": "EDM"}]
    two_weeks = page.ok("GET", "/v1/notifications", since=0)["notifications"]
    reasons = {n["pack"]["name"]: n["reason"] for n in two_weeks}
    assert reasons == {"Sub Pressure": "new", "Raga Melodies": "new"}  # since 0 everything is new
    import time
    since = int(time.time() * 1000) - 14 * 86_400_000
    recent = {n["pack"]["name"]: n for n in page.ok("GET", "/v1/notifications", since=since)["notifications"]}
    assert recent["Sub Pressure"]["reason"] == "new" and recent["Raga Melodies"]["reason"] == "updated"
    assert all(isinstance(n["at"], int) for n in recent.values())
    # Publishing a draft tells its followers.
    page.ok("POST", "/v1/follows", {"kind": "genre", "value": "Lo-fi", "on": True})
    service.cli("pack-publish", "7")
    names = [n["pack"]["name"] for n in page.ok("GET", "/v1/notifications", since=since)["notifications"]]
    assert names[0] == "Lo-fi Dust"
    assert page.ok("GET", "/v1/packs/7")["pack"]["sampleCount"] == 2
    page.ok("POST", "/v1/follows", {"kind": "genre", "value": "EDM", "on": False})
    assert {"kind": "genre", "value": "EDM"} not in page.ok("GET", "/v1/follows")["follows"]


def test_nav_sections_products(page):
    nav = page.ok("GET", "/v1/nav")["nav"]
    assert all(isinstance(n["key"], str) and isinstance(n["label"], str) and len(n["label"]) <= 40 for n in nav)
    section_id = next(n["sectionId"] for n in nav if n["sectionId"])
    section = page.ok("GET", "/v1/sections/%d" % section_id)
    assert {"id", "name", "icon", "description", "featured", "newReleases", "popular", "products"} <= set(section)
    assert {p["name"] for p in section["products"]} == {"Velmoranth Tuner", "Tape Saturator"}
    product = page.ok("GET", "/v1/products/1")
    for field in ("description", "installGuide", "quickGuide", "changelog", "requirements", "videoUrl", "files"):
        assert field in product
    assert product["platforms"] == ["windows", "mac", "linux"] and product["hasThumb"] and product["screenshotCount"] == 1
    assert {"id", "platform", "label", "kind", "fileName", "size"} == set(product["files"][0])
    for path in ("/v1/products/1/thumb", "/v1/products/1/shots/0"):
        assert page.http.get(path).content.startswith(b"\x89PNG")
    assert page.http.get("/v1/products/1/shots/1").status_code == 404
    assert error_of(page.get("/v1/products/99")) == (404, "not_found")


def test_store(page):
    store = page.ok("GET", "/v1/store")
    assert [p["name"] for p in store["plans"]] == ["Monthly", "Quarterly", "Yearly"]
    assert set(store["plans"][0]) == {"id", "name", "duration_days", "price_inr", "price_usd", "badge"}
    assert set(store["contact"]) == {"telegram", "whatsapp", "email"}
    assert all(word in store["message"] for word in ("{plan}", "{price}", "{email}"))


def test_me_fields(page, member):
    free = page.ok("GET", "/v1/me")
    assert free["watermark"] is True and free["plan"] == {"active": False, "name": None, "expiresAt": None}
    assert free["app"]["latest"] == "0.4.0" and free["app"]["updateUrl"].startswith("https://")
    announcement = free["announcements"][0]
    assert set(announcement) == {"id", "title", "message", "linkUrl", "linkLabel", "tone"}
    paid = member.ok("GET", "/v1/me")
    assert paid["watermark"] is False and paid["plan"]["active"] is True and paid["plan"]["name"] == "Member"


def test_feedback_is_stored(service, page):
    page.ok("POST", "/v1/feedback", {"kind": "bad_sound", "message": "", "sampleId": "3", "packId": 1})
    page.ok("POST", "/v1/feedback", {"kind": "idea", "message": "More tabla please", "sampleId": None, "packId": None})
    assert error_of(page.post("/v1/feedback", {"kind": "idea", "message": "  "})) == (400, "bad_request")
    import sqlite3
    rows = sqlite3.connect(service.data + "/catalogue.sqlite3").execute(
        "SELECT kind, message, sample_id, pack_id FROM feedback ORDER BY id").fetchall()
    assert ("bad_sound", "", 3, 1) in rows and ("idea", "More tabla please", None, None) in rows


def test_coupons(service, page):
    service.cli("coupon-make", "spring-30", "30", "--plan", "Spring", "--uses", "1")
    answer = page.ok("POST", "/v1/coupons/redeem", {"code": "spring-30"})
    assert answer["days"] == 30 and answer["plan"] == "Spring" and answer["expiresAt"] > 0
    assert page.ok("GET", "/v1/me")["plan"]["expiresAt"] == answer["expiresAt"]
    assert error_of(page.post("/v1/coupons/redeem", {"code": "SPRING-30"})) == (409, "coupon_used")
    other = type(page)(service).sign_up()
    assert error_of(other.post("/v1/coupons/redeem", {"code": "SPRING-30"})) == (410, "coupon_used_up")
    assert error_of(other.post("/v1/coupons/redeem", {"code": "NOPE"})) == (404, "coupon_not_found")
    # Days add up from the current expiry.
    later = other.ok("POST", "/v1/coupons/redeem", {"code": "DEMO7"})["expiresAt"]
    again = page.ok("POST", "/v1/coupons/redeem", {"code": "DEMO7"})["expiresAt"]
    assert again - answer["expiresAt"] == 7 * 86_400_000 and later < again
