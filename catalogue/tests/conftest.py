"""The contract suite runs against the real service: catalogue/service.sh starts it with a fresh
demo catalogue, the API on a free loopback port and the object storage on port 443 of
objects.localhost, both over HTTPS from a local certificate authority."""

import json
import os
import socket
import subprocess
import sys
import tempfile
import uuid

import httpx
import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
ORIGIN = "juce://juce.backend"
sys.path.insert(0, ROOT)

# libcurl (and so the program) resolves every name under ".localhost" to loopback; glibc's
# resolver does not, so the tests' own clients are taught the same rule.
_getaddrinfo = socket.getaddrinfo


def _loopback_getaddrinfo(host, *args, **kwargs):
    name = host.decode() if isinstance(host, bytes) else host
    if isinstance(name, str) and name.endswith(".localhost"):
        host = "127.0.0.1"
    return _getaddrinfo(host, *args, **kwargs)


socket.getaddrinfo = _loopback_getaddrinfo


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Service:
    def __init__(self, folder, port):
        self.folder = folder
        self.api = "https://127.0.0.1:%d" % port
        self.ca = os.path.join(folder, "ca", "rootCA.pem")
        self.data = os.path.join(folder, "data")
        self.env = dict(os.environ, VELMORANTH_CATALOGUE_DATA=self.data, VELMORANTH_CATALOGUE_API_PORT=str(port),
                        PYTHONPATH=ROOT)

    def cli(self, *args, stdin=None):
        """Runs the command-line tool against the service's data; its output, or raises."""
        done = subprocess.run([sys.executable, "-m", "velmoranth_catalogue", *args], env=self.env, input=stdin,
                              capture_output=True, text=True)
        if done.returncode != 0:
            raise RuntimeError(done.stderr)
        return done.stdout

    def secret(self):
        with open(os.path.join(self.data, "link-secret")) as file:
            return file.read().strip().encode()

    def storage(self):
        return httpx.Client(verify=self.ca, timeout=20)


@pytest.fixture(scope="session")
def service():
    folder = tempfile.mkdtemp(prefix="velmoranth-catalogue-")
    port = free_port()
    env = dict(os.environ, VELMORANTH_CATALOGUE_API_PORT=str(port), VELMORANTH_CATALOGUE_DATA=os.path.join(folder, "data"))
    for name in list(env):
        if name.startswith("VELMORANTH_CATALOGUE_") and name not in ("VELMORANTH_CATALOGUE_API_PORT", "VELMORANTH_CATALOGUE_DATA"):
            del env[name]
    started = subprocess.run([os.path.join(ROOT, "service.sh"), "start", folder], env=env, capture_output=True, text=True)
    if started.returncode != 0:
        pytest.exit("the catalogue service did not start:\n" + started.stdout + started.stderr, returncode=1)
    yield Service(folder, port)
    subprocess.run([os.path.join(ROOT, "service.sh"), "stop", folder], env=env)
    subprocess.run(["rm", "-rf", folder])


class Page:
    """Sends requests the way the page's backend client does."""

    def __init__(self, service, device_id=None, app_version="0.4.0"):
        self.service = service
        self.device_id = str(uuid.uuid4()) if device_id is None else device_id
        self.app_version = app_version
        self.token = None
        self.http = httpx.Client(base_url=service.api, verify=service.ca, timeout=20)

    def headers(self):
        headers = {"Origin": ORIGIN, "X-Device-Id": self.device_id, "X-App-Version": self.app_version,
                   "X-Device-OS": "Linux test"}
        if self.token:
            headers["Authorization"] = "Bearer " + self.token
        return headers

    def request(self, method, path, body=None, params=None, raw=None):
        headers = self.headers()
        content = None
        if body is not None or raw is not None:
            headers["Content-Type"] = "application/json"
            content = raw if raw is not None else json.dumps(body)
        answer = self.http.request(method, path, content=content, params=params, headers=headers)
        assert answer.headers.get("access-control-allow-origin") == ORIGIN, (path, answer.headers)
        return answer

    def get(self, path, **params):
        return self.request("GET", path, params={k: v for k, v in params.items() if v not in (None, "")})

    def post(self, path, body=None, raw=None):
        return self.request("POST", path, body=body, raw=raw)

    def ok(self, method, path, body=None, **params):
        answer = self.request(method, path, body=body, params=params or None)
        assert answer.status_code == 200, (path, answer.status_code, answer.text)
        return answer.json()

    def sign_up(self, name="Tester", password="correct horse", referral=None):
        email = "u%s@example.com" % uuid.uuid4().hex[:12]
        body = {"name": name, "email": email, "password": password, "deviceName": "test box"}
        if referral:
            body["referralCode"] = referral
        self.token = self.ok("POST", "/v1/auth/signup", body)["token"]
        self.email, self.password = email, password
        return self


def error_of(answer):
    """(status, code) of a failing answer, after checking its error form."""
    body = answer.json()
    assert set(body) == {"error"} and set(body["error"]) == {"code", "message"}, body
    assert isinstance(body["error"]["message"], str) and body["error"]["message"], body
    return answer.status_code, body["error"]["code"]


@pytest.fixture
def page(service):
    return Page(service).sign_up()


@pytest.fixture
def member(service):
    page = Page(service).sign_up()
    service.cli("plan-grant", page.email, "30")
    return page


@pytest.fixture
def demo(service):
    page = Page(service)
    page.token = page.ok("POST", "/v1/auth/login", {"email": "demo@velmoranth.invalid", "password": "velmoranth-demo",
                                                    "deviceName": "demo box"})["token"]
    return page
