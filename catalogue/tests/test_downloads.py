"""Rights, signed links and the object storage on its real port."""

import hashlib
import hmac
import os
import socket
import ssl
import time
import urllib.parse

import pytest

from conftest import Page, error_of

FREE_PACK, PREMIUM_PACK, EARLY_PACK = 1, 2, 3


def first_sound(page, pack_id):
    return page.ok("GET", "/v1/packs/%d" % pack_id)["samples"][0]


def fetch(service, url):
    with service.storage() as http:
        return http.get(url)


def raw_get(service, path):
    """A GET with the path exactly as given (no client-side clean-up of dots or escapes)."""
    context = ssl.create_default_context(cafile=service.ca)
    with socket.create_connection(("127.0.0.1", 443)) as plain:
        with context.wrap_socket(plain, server_hostname="objects.localhost") as tls:
            tls.sendall(("GET %s HTTP/1.1\r\nHost: objects.localhost\r\nConnection: close\r\n\r\n" % path).encode())
            answer = b""
            while chunk := tls.recv(65536):
                answer += chunk
    return int(answer.split(b" ", 2)[1])


def object_bytes(service, url):
    path = urllib.parse.urlparse(url).path
    with open(os.path.join(service.data, "objects", path.lstrip("/")), "rb") as file:
        return file.read()


def test_preview_link_is_signed_and_serves_the_ogg(service, page):
    sound = first_sound(page, PREMIUM_PACK)  # previews need no plan
    url = page.ok("GET", "/v1/samples/%d/preview" % sound["id"])["url"]
    parts = urllib.parse.urlparse(url)
    assert parts.scheme == "https" and parts.netloc == "objects.localhost"  # passes the program's link rule
    query = urllib.parse.parse_qs(parts.query)
    assert abs(int(query["expires"][0]) - (time.time() + 3600)) < 60
    answer = fetch(service, url)
    assert answer.status_code == 200 and answer.headers["content-type"] == "audio/ogg"
    assert answer.content.startswith(b"OggS") and answer.content == object_bytes(service, url)
    assert int(answer.headers["content-length"]) == len(answer.content)


@pytest.mark.parametrize("pack_id, plan, allowed", [
    (FREE_PACK, False, True), (FREE_PACK, True, True),
    (PREMIUM_PACK, False, False), (PREMIUM_PACK, True, True),
    (EARLY_PACK, False, False), (EARLY_PACK, True, True),
])
def test_download_rights(service, pack_id, plan, allowed):
    page = Page(service).sign_up()
    if plan:
        service.cli("plan-grant", page.email, "1")
    sound = first_sound(page, pack_id)
    answer = page.post("/v1/samples/%d/download" % sound["id"], {"auto": True})
    items = page.ok("GET", "/v1/library")["items"]
    if not allowed:
        assert error_of(answer) == (403, "plan_required") and "plan" in answer.json()["error"]["message"]
        assert items == []
        return
    body = answer.json()
    assert body["fileName"] == sound["fileName"] and body["folder"] == sound["folder"]
    data = fetch(service, body["url"])
    assert data.status_code == 200 and data.content[:4] == b"RIFF" and data.content[8:12] == b"WAVE"
    assert len(data.content) == sound["size"]
    assert items == [{"id": str(sound["id"]), "size": sound["size"]}]


def test_expired_plan_loses_the_right(service):
    page = Page(service).sign_up()
    service.cli("plan-grant", page.email, "1")
    import sqlite3
    database = sqlite3.connect(service.data + "/catalogue.sqlite3")
    with database:
        database.execute("UPDATE accounts SET plan_expires_at = ? WHERE email = ?", (int(time.time() * 1000) - 1, page.email))
    assert page.ok("GET", "/v1/me")["plan"]["active"] is False
    sound = first_sound(page, PREMIUM_PACK)
    assert error_of(page.post("/v1/samples/%d/download" % sound["id"], {"auto": False})) == (403, "plan_required")


def test_download_links_and_library_pages(service, member, page):
    ids = [s["id"] for s in member.ok("GET", "/v1/samples", limit=200)["samples"]]
    links = member.ok("POST", "/v1/download-links", {"ids": ids + [999999]})["links"]
    assert sorted(l["id"] for l in links) == sorted(ids)  # the unknown id is left out
    for link in links[:3]:
        assert set(link) == {"id", "url", "pack", "folder", "fileName", "size"}
        assert fetch(service, link["url"]).content == object_bytes(service, link["url"])
    library = member.ok("GET", "/v1/library", after=0)
    assert [int(i["id"]) for i in library["items"]] == sorted(ids) and library["next"] is None
    # A free account gets links only for free packs.
    free_ids = [s["id"] for s in page.ok("GET", "/v1/packs/%d" % FREE_PACK)["samples"]]
    assert len(page.ok("POST", "/v1/download-links", {"ids": free_ids})["links"]) == len(free_ids)
    assert error_of(page.post("/v1/download-links", {"ids": free_ids + ids})) == (403, "plan_required")


def test_library_paging(service):
    import sqlite3
    page = Page(service).sign_up()
    database = sqlite3.connect(service.data + "/catalogue.sqlite3")
    account = database.execute("SELECT id FROM accounts WHERE email = ?", (page.email,)).fetchone()[0]
    ids = [r[0] for r in database.execute("SELECT id FROM sounds ORDER BY id")]
    with database:  # more entries than one page holds: the same sounds under made-up ids are fine here
        database.executemany("INSERT INTO library (account_id, sound_id, size, at) VALUES (?, ?, 1, 0)",
                             [(account, n) for n in range(1, 2502)])
    seen, after, pages = [], 0, 0
    while after is not None:
        answer = page.ok("GET", "/v1/library", after=after)
        seen += [int(i["id"]) for i in answer["items"]]
        after, pages = answer["next"], pages + 1
    assert seen == list(range(1, 2502)) and pages == 3 and ids


def test_midi_preview_limits_without_a_plan(service, page, member):
    item = max(page.ok("GET", "/v1/packs/%d/midi" % PREMIUM_PACK)["midi"], key=lambda m: m["bars"])
    limited = page.ok("GET", "/v1/midi/%d/preview" % item["id"])
    full = member.ok("GET", "/v1/midi/%d/preview" % item["id"])
    assert full["limited"] is False and full["ppq"] == 480 and full["bpm"] == item["bpm"]
    assert len(full["notes"]) == item["noteCount"]
    assert limited["limited"] is True and limited["limitBeats"] == 8
    assert limited["notes"] and all(n[0] + n[1] <= 8 * 480 for n in limited["notes"])
    assert len(limited["notes"]) < len(full["notes"])
    for note in full["notes"]:
        assert len(note) == 4 and all(isinstance(v, int) and v >= 0 for v in note) and note[2] <= 127 and note[3] <= 127
    assert error_of(page.post("/v1/midi/%d/download" % item["id"], {"auto": False})) == (403, "plan_required")
    answer = member.ok("POST", "/v1/midi/%d/download" % item["id"], {"auto": False})
    assert answer["pack"] == "Velvet Keys" and answer["fileName"] == item["fileName"] and answer["folder"] == item["folder"]
    assert fetch(service, answer["url"]).content.startswith(b"MThd")
    assert error_of(page.get("/v1/midi/999/preview")) == (404, "not_found")


def test_pack_demo(service, page):
    url = page.ok("GET", "/v1/packs/%d/demo" % FREE_PACK)["url"]
    assert fetch(service, url).content.startswith(b"OggS")


def test_product_downloads(service, page, member):
    answer = page.ok("POST", "/v1/products/1/download", {"fileId": 1})
    assert answer["version"] == "1.2.0" and fetch(service, answer["url"]).status_code == 200
    assert error_of(page.post("/v1/products/2/download", {"fileId": 2})) == (403, "plan_required")
    assert member.ok("POST", "/v1/products/2/download", {"fileId": 3})["url"].startswith("magnet:")
    assert error_of(page.post("/v1/products/1/download", {"fileId": 2})) == (404, "not_found")


def sign(secret, path, expires):
    return "https://objects.localhost%s?expires=%d&sig=%s" % (
        path, expires, hmac.new(secret, ("%s\n%d" % (path, expires)).encode(), hashlib.sha256).hexdigest())


def test_storage_refuses_expired_forged_and_missing(service, page):
    sound = first_sound(page, FREE_PACK)
    good = page.ok("GET", "/v1/samples/%d/preview" % sound["id"])["url"]
    path = urllib.parse.urlparse(good).path
    secret = service.secret()
    now = int(time.time())
    cases = [
        (sign(secret, path, now + 60), 200, None),
        (sign(secret, path, now - 1), 403, "link_expired"),
        (sign(b"another secret", path, now + 60), 403, "bad_signature"),
        (good.replace("expires=", "expires=9"), 403, "bad_signature"),   # a later expiry, same signature
        (good.split("?")[0], 403, "bad_signature"),                      # no signature at all
        (good.split("&sig=")[0] + "&sig=", 403, "bad_signature"),
        (good.replace(path, path.replace(".ogg", ".wav")), 403, "bad_signature"),  # another object, same signature
        (sign(secret, "/previews/nothing-here.ogg", now + 60), 404, "not_found"),
    ]
    for url, status, code in cases:
        answer = fetch(service, url)
        assert answer.status_code == status, (url, answer.text)
        if code:
            assert error_of(answer) == (status, code)


@pytest.mark.parametrize("path", [
    "/../catalogue.sqlite3", "/previews/../../link-secret", "/%2e%2e/link-secret", "/previews/%2e%2e/%2e%2e/link-secret",
    "/previews/..%2flink-secret", "/previews//x.ogg", "/./previews/x.ogg", "/previews\\..\\link-secret", "/",
    "/previews/x.ogg%00",
])
def test_storage_refuses_paths_outside_the_objects(service, path):
    assert raw_get(service, path) == 400
