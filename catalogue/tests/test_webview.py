"""The real web view: WebKitGTK, with the "juce" scheme registered as JUCE registers it, loads a
page from juce://juce.backend/ and calls the API with fetch(): the local authority's certificate
must be trusted and the CORS answers (preflights for the Authorization and Content-Type headers
included) must let the page read every answer, refusals too."""

import json
import os
import shutil
import subprocess
import sys

import pytest

from conftest import HERE


@pytest.mark.skipif(shutil.which("xvfb-run") is None, reason="needs xvfb-run (scripts/setup-deps.sh)")
def test_page_origin_reaches_the_api(service):
    done = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable,
                           os.path.join(HERE, "webview_probe.py"), service.api, "probe-device",
                           "demo@velmoranth.invalid", "velmoranth-demo"], capture_output=True, text=True, timeout=120)
    seen = json.loads(done.stdout.strip().splitlines()[-1])
    assert seen == {"origin": "juce://juce.backend", "login": 200, "me": 200, "email": "demo@velmoranth.invalid",
                    "deniedStatus": 401, "deniedCode": "unauthorized", "linkHost": "objects.localhost", "cover": 200}
