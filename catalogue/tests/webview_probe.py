#!/usr/bin/env python3
"""Loads a page from juce://juce.backend/ in WebKitGTK (the engine of the program's web view on
Linux, with the custom scheme registered the way JUCE registers it) and lets the page call the
API with fetch(), as the page's backend client will. Prints what the page saw as JSON.

  webview_probe.py API_BASE DEVICE_ID EMAIL PASSWORD     (under a display, e.g. xvfb-run)
"""

import json
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

api, device, email, password = sys.argv[1:5]

PAGE = """<!doctype html><meta charset="utf-8"><title>probe</title><script>
const api = %(api)s, device = %(device)s;
const report = r => { location.href = "juce://juce.backend/report?" + encodeURIComponent(JSON.stringify(r)); };
async function call(method, path, token, body) {
  const headers = {"X-Device-Id": device, "X-App-Version": "0.4.0", "X-Device-OS": "Linux probe"};
  if (token) headers["Authorization"] = "Bearer " + token;
  if (body) headers["Content-Type"] = "application/json";
  const answer = await fetch(api + path, {method, headers, body: body ? JSON.stringify(body) : undefined});
  return {status: answer.status, body: await answer.json()};
}
(async () => {
  const out = {origin: location.origin};
  try {
    const login = await call("POST", "/v1/auth/login", null, {email: %(email)s, password: %(password)s, deviceName: "probe"});
    out.login = login.status;
    const me = await call("GET", "/v1/me", login.body.token);
    out.me = me.status; out.email = me.body.email;
    const denied = await call("GET", "/v1/me", "not-a-token");
    out.deniedStatus = denied.status; out.deniedCode = denied.body.error.code;
    const link = await call("GET", "/v1/samples/1/preview", login.body.token);
    out.linkHost = new URL(link.body.url).host;
    const image = await fetch(api + "/v1/packs/1/cover");
    out.cover = image.status;
  } catch (error) { out.error = String(error); }
  report(out);
})();
</script>""" % {k: json.dumps(v) for k, v in dict(api=api, device=device, email=email, password=password).items()}

result = {}


def serve(request):
    path = request.get_path()
    if path == "/report":
        result.update(json.loads(GLib.uri_unescape_string(request.get_uri().split("?", 1)[1], None)))
        GLib.idle_add(Gtk.main_quit)
    data = PAGE.encode() if path in ("/", "/index.html") else b""
    stream = Gio.MemoryInputStream.new_from_data(data, None)
    request.finish(stream, len(data), "text/html")


from gi.repository import Gio  # noqa: E402

context = WebKit2.WebContext.get_default()
context.register_uri_scheme("juce", serve)
view = WebKit2.WebView.new_with_context(context)
view.connect("load-failed", lambda *a: (result.setdefault("error", "load failed %s" % (a[2],)), Gtk.main_quit()))
window = Gtk.Window()
window.add(view)
window.show_all()
view.load_uri("juce://juce.backend/")
GLib.timeout_add_seconds(20, lambda: (result.setdefault("error", "timed out"), Gtk.main_quit()))
Gtk.main()
print(json.dumps(result))
