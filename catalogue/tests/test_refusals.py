"""Input the service refuses with a clear error, changing nothing."""

import json
import sqlite3

import pytest

from conftest import Page, error_of


def counts(service):
    database = sqlite3.connect(service.data + "/catalogue.sqlite3")
    return [database.execute("SELECT count(*) FROM %s" % t).fetchone()[0]
            for t in ("accounts", "sessions", "follows", "feedback", "library", "coupon_uses")]


BODIES = [
    ("/v1/auth/signup", '{"name": "A", "email": "a@example.com", "password": "longenough"', "not valid JSON"),
    ("/v1/auth/signup", "[1, 2, 3]", None),
    ("/v1/auth/signup", '"text"', None),
    ("/v1/auth/signup", json.dumps({"name": 5, "email": "a@example.com", "password": "longenough"}), "name"),
    ("/v1/auth/signup", json.dumps({"name": "A", "email": ["a@example.com"], "password": "longenough"}), "email"),
    ("/v1/auth/signup", json.dumps({"name": "A" * 101, "email": "a@example.com", "password": "longenough"}), "name"),
    ("/v1/auth/signup", json.dumps({"name": "A", "email": "a" * 250 + "@x.io", "password": "longenough"}), "email"),
    ("/v1/auth/signup", json.dumps({"name": "A", "email": "a@example.com", "password": "x" * 201}), "password"),
    ("/v1/auth/signup", json.dumps({"name": "A", "email": "a@example.com", "password": "longenough",
                                    "referralCode": "X" * 17}), "referralCode"),
    ("/v1/auth/signup", json.dumps({"name": "A", "email": "a@example.com", "password": "longenough", "admin": True}),
     "admin"),
    ("/v1/auth/login", json.dumps({"email": "demo@velmoranth.invalid", "password": 12345678}), "password"),
    ("/v1/follows", json.dumps({"kind": "genre", "value": "Trap", "on": "yes"}), "on"),
    ("/v1/follows", json.dumps({"kind": "account", "value": "Trap", "on": True}), "kind"),
    ("/v1/follows", json.dumps({"kind": "genre", "value": "T" * 201, "on": True}), "value"),
    ("/v1/feedback", json.dumps({"kind": "idea", "message": "m" * 2001}), "message"),
    ("/v1/feedback", json.dumps({"kind": "idea", "message": "ok", "sampleId": "1; DROP TABLE sounds"}), "sampleId"),
    ("/v1/coupons/redeem", json.dumps({"code": 7}), "code"),
    ("/v1/coupons/redeem", json.dumps({"code": "C" * 41}), "code"),
    ("/v1/download-links", json.dumps({"ids": ["1", "2"]}), "ids"),
    ("/v1/download-links", json.dumps({"ids": [1.5]}), "ids"),
    ("/v1/download-links", json.dumps({"ids": [True]}), "ids"),
    ("/v1/download-links", json.dumps({"ids": []}), "ids"),
    ("/v1/download-links", json.dumps({"ids": list(range(1, 502))}), "ids"),
    ("/v1/download-links", json.dumps({"ids": [10 ** 13]}), "ids"),
    ("/v1/samples/1/download", json.dumps({"auto": "true"}), "auto"),
    ("/v1/products/1/download", json.dumps({"fileId": "1"}), "fileId"),
]


@pytest.mark.parametrize("path, raw, mention", BODIES, ids=["%s %s" % (p, r[:40]) for p, r, _ in BODIES])
def test_bad_bodies(service, page, path, raw, mention):
    before = counts(service)
    answer = page.post(path, raw=raw)
    assert error_of(answer) == (400, "bad_request")
    if mention:
        assert mention in answer.json()["error"]["message"]
    assert counts(service) == before


def test_body_too_large(service, page):
    answer = page.post("/v1/feedback", raw=json.dumps({"kind": "idea", "message": "x" * 70000}))
    assert error_of(answer) == (413, "too_large")


@pytest.mark.parametrize("path", ["/v1/packs/abc", "/v1/packs/-1", "/v1/packs/0", "/v1/packs/99999999999999999999",
                                  "/v1/samples/1e3/preview", "/v1/midi/m5/preview", "/v1/library?after=-1",
                                  "/v1/library?after=x", "/v1/notifications?since=soon", "/v1/packs?limit=1000",
                                  "/v1/packs?section=secret"])
def test_bad_paths_and_queries(page, path):
    assert error_of(page.request("GET", path)) == (400, "bad_request")


def test_unknown_paths_and_methods(page):
    assert error_of(page.get("/v1/nothing")) == (404, "not_found")
    assert error_of(page.request("DELETE", "/v1/me")) == (405, "method_not_allowed")


@pytest.mark.parametrize("header", ["Bearer", "Basic abc", "Bearer " + "x" * 400, "bearer abc"])
def test_bad_tokens(service, header):
    page = Page(service)
    answer = page.http.get("/v1/me", headers=dict(page.headers(), Authorization=header))
    assert error_of(answer) == (401, "unauthorized")


def test_device_id_too_long(service, page):
    page.device_id = "d" * 101
    assert error_of(page.get("/v1/me")) == (400, "bad_request")
