"""Sign-up, sign-in, sign-out, device-bound tokens, barred accounts and the version gate."""

import pytest

from conftest import Page, error_of


def test_sign_up_sign_in_sign_out(service):
    page = Page(service).sign_up(name="  Asha  ")
    assert page.ok("GET", "/v1/me")["name"] == "Asha"
    assert page.ok("GET", "/v1/ping") == {"ok": True}
    again = Page(service, device_id=page.device_id)
    answer = again.ok("POST", "/v1/auth/login", {"email": page.email.upper(), "password": page.password, "deviceName": "x"})
    assert isinstance(answer["token"], str) and len(answer["token"]) >= 32 and answer["token"] != page.token
    page.ok("POST", "/v1/auth/logout")
    assert error_of(page.get("/v1/me")) == (401, "unauthorized")
    again.token = answer["token"]
    assert again.ok("GET", "/v1/me")["email"] == page.email  # the other session goes on


@pytest.mark.parametrize("email, password, status, code", [
    ("nobody@example.com", "whatever1", 401, "invalid_credentials"),
    ("demo@velmoranth.invalid", "wrong password", 401, "invalid_credentials"),
])
def test_sign_in_refused(service, email, password, status, code):
    answer = Page(service).post("/v1/auth/login", {"email": email, "password": password, "deviceName": "x"})
    assert error_of(answer) == (status, code)


def test_sign_up_refusals(service):
    taken = Page(service).sign_up()
    cases = [
        ({"name": "A", "email": taken.email, "password": "longenough"}, (409, "email_taken")),
        ({"name": "A", "email": "no-at-sign", "password": "longenough"}, (400, "invalid_email")),
        ({"name": "A", "email": "a@example.com", "password": "short"}, (400, "bad_request")),
        ({"name": "A", "email": "b@example.com", "password": "longenough", "referralCode": "NOSUCH99"},
         (400, "invalid_referral")),
    ]
    for body, expected in cases:
        assert error_of(Page(service).post("/v1/auth/signup", dict(body, deviceName="x"))) == expected, body


def test_device_bound_token(page, service):
    thief = Page(service)
    thief.token = page.token
    status, code = error_of(thief.get("/v1/me"))
    assert (status, code) == (401, "device_mismatch")
    assert "another device" in thief.get("/v1/me").json()["error"]["message"]
    thief.device_id = ""
    assert error_of(thief.get("/v1/me")) == (401, "device_mismatch")
    assert page.ok("GET", "/v1/me")["email"] == page.email


def test_sign_in_needs_a_device_id(service):
    page = Page(service, device_id="")
    answer = page.post("/v1/auth/login", {"email": "demo@velmoranth.invalid", "password": "velmoranth-demo"})
    assert error_of(answer) == (400, "device_required")


@pytest.mark.parametrize("flag, code", [([], "account_blocked"), (["--suspend"], "account_suspended")])
def test_barred_accounts(service, flag, code):
    page = Page(service).sign_up()
    service.cli("account-block", page.email, *flag)
    assert error_of(page.get("/v1/me")) == (403, code)
    relogin = Page(service).post("/v1/auth/login", {"email": page.email, "password": page.password, "deviceName": "x"})
    assert error_of(relogin) == (403, code)
    service.cli("account-block", page.email, "--unblock")
    assert page.ok("GET", "/v1/me")["email"] == page.email


@pytest.mark.parametrize("version, allowed", [("0.3.9", False), ("0.1", False), ("0.4.0", True), ("0.4.1", True),
                                              ("1.0", True)])
def test_minimum_app_version(page, version, allowed):
    page.app_version = version
    answer = page.get("/v1/me")
    if allowed:
        assert answer.status_code == 200
    else:
        assert error_of(answer) == (426, "update_required")
        assert "0.4.0" in answer.json()["error"]["message"]


def test_referrals(service):
    friend_of = Page(service).sign_up()
    before = friend_of.ok("GET", "/v1/referral")
    assert set(before) == {"code", "signupDays", "rewardDays", "invited", "rewarded", "trialDays"}
    assert (before["invited"], before["rewarded"], before["signupDays"], before["rewardDays"]) == (0, 0, 7, 7)
    newcomer = Page(service).sign_up(referral=before["code"].lower())
    plan = newcomer.ok("GET", "/v1/me")["plan"]
    assert plan["active"] is True and plan["expiresAt"] > 0
    after = friend_of.ok("GET", "/v1/referral")
    assert (after["invited"], after["rewarded"]) == (1, 1)
    assert friend_of.ok("GET", "/v1/me")["plan"]["active"] is True


def test_cors_preflight(service):
    page = Page(service)
    answer = page.http.options("/v1/samples", headers={
        "Origin": "juce://juce.backend", "Access-Control-Request-Method": "POST",
        "Access-Control-Request-Headers": "authorization, content-type, x-device-id, x-app-version, x-device-os"})
    assert answer.status_code == 200
    assert answer.headers["access-control-allow-origin"] == "juce://juce.backend"
    allowed = answer.headers["access-control-allow-headers"].lower()
    for header in ("authorization", "content-type", "x-device-id", "x-app-version", "x-device-os"):
        assert header in allowed
    other = page.http.options("/v1/samples", headers={"Origin": "https://evil.example",
                                                     "Access-Control-Request-Method": "GET"})
    assert other.status_code == 400 and "access-control-allow-origin" not in other.headers
