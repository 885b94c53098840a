#!/usr/bin/python3
"""The shell test's hold on a real catalogue service: started and stopped by CTest as a fixture,
halted, frozen and served again by the harness, and asked things over its API as another device
would ask them.

  catalogue_control.py start FOLDER            seed and serve (catalogue/service.sh start)
  catalogue_control.py stop FOLDER             stop it and take its authority out of the trust store
  catalogue_control.py halt FOLDER             end the serving process, keep the data
  catalogue_control.py kill FOLDER             the same at once (SIGKILL), frozen or not
  catalogue_control.py freeze|thaw FOLDER      stop or continue the serving process (SIGSTOP, SIGCONT)
  catalogue_control.py serve FOLDER [NAME=VALUE...]   serve the same data again, with settings
  catalogue_control.py cli FOLDER COMMAND...   a command of the service's command line
  catalogue_control.py login FOLDER EMAIL PASSWORD DEVICE     prints the token
  catalogue_control.py referral FOLDER EMAIL PASSWORD         prints the account's invite code
  catalogue_control.py status FOLDER TOKEN DEVICE PATH        prints "<status> <error code>"
  catalogue_control.py hide-object|show-object FOLDER SOUND   the storage loses (or gets back) the
                                                 full-quality file of the sound of that name

The object storage listens on VELMORANTH_CATALOGUE_STORAGE_PORT (default here 8444), since the
fetch tests' server holds port 443 of loopback; the page never downloads in this test.
"""

import json
import os
import shutil
import signal
import ssl
import subprocess
import sys
import time
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
CATALOGUE = os.path.join(ROOT, "catalogue")
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
PREFIX = "VELMORANTH_CATALOGUE_"
STORAGE_PORT = os.environ.get(PREFIX + "STORAGE_PORT") or "8444"
API_PORT = "8443"  # compiled into the page


def environment(folder, overrides=()):
    """The service's environment: nothing inherited of its settings but what this test sets.

    The service is the fixture's, not one test's: a test's wrapper ends every process that carries
    its folder (VELMORANTH_TEST_ROOT), which would take a service served again by that test with it."""
    env = {k: v for k, v in os.environ.items() if not k.startswith(PREFIX) and k != "VELMORANTH_TEST_ROOT"}
    env.update({PREFIX + "DATA": os.path.join(folder, "data"), PREFIX + "API_PORT": API_PORT,
                PREFIX + "STORAGE_PORT": STORAGE_PORT, "PYTHONPATH": CATALOGUE})
    if os.path.exists(os.path.join(folder, "cert.pem")):
        env.update({PREFIX + "TLS_CERT": os.path.join(folder, "cert.pem"),
                    PREFIX + "TLS_KEY": os.path.join(folder, "key.pem")})
    for pair in overrides:
        name, _, value = pair.partition("=")
        env[PREFIX + name] = value
    return env


def pid_of(folder):
    try:
        with open(os.path.join(folder, "service.pid")) as file:
            return int(file.read().strip())
    except (OSError, ValueError):
        return None


def alive(pid):
    try:
        os.kill(pid, 0)
    except OSError:
        return False
    # An ended child of nobody's is a zombie until reaped; /proc tells it apart.
    try:
        with open("/proc/%d/stat" % pid) as file:
            return file.read().split(")")[-1].split()[0] != "Z"
    except OSError:
        return False


def halt(folder, signals=(signal.SIGCONT, signal.SIGTERM)):
    pid = pid_of(folder)
    if pid is None:
        return 0
    for sig in signals:
        try:
            os.kill(pid, sig)
        except OSError:
            pass
    for _ in range(100):
        if not alive(pid):
            break
        time.sleep(0.05)
    else:
        os.kill(pid, signal.SIGKILL)
        while alive(pid):
            time.sleep(0.05)
    os.remove(os.path.join(folder, "service.pid"))
    return 0


def signal_service(folder, sig):
    pid = pid_of(folder)
    if pid is None:
        print("no service in %s" % folder, file=sys.stderr)
        return 1
    os.kill(pid, sig)
    return 0


def serve(folder, overrides):
    halt(folder)
    ready = os.path.join(folder, "ready")
    if os.path.exists(ready):
        os.remove(ready)
    with open(os.path.join(folder, "service.log"), "ab") as log:
        child = subprocess.Popen([PYTHON, "-m", "velmoranth_catalogue", "serve", "--ready", ready],
                                 env=environment(folder, overrides), stdin=subprocess.DEVNULL, stdout=log,
                                 stderr=log, start_new_session=True)
    with open(os.path.join(folder, "service.pid"), "w") as file:
        file.write(str(child.pid))
    for _ in range(300):
        if os.path.exists(ready):
            return 0
        if child.poll() is not None:
            break
        time.sleep(0.05)
    print("the service did not start; see %s" % os.path.join(folder, "service.log"), file=sys.stderr)
    return 1


def api(folder, method, path, device, token=None, body=None):
    """One request as the page sends it: (status, parsed body)."""
    context = ssl.create_default_context(cafile=os.path.join(folder, "ca", "rootCA.pem"))
    headers = {"X-Device-Id": device, "X-App-Version": "0.4.0", "X-Device-OS": "Linux"}
    data = None
    if token:
        headers["Authorization"] = "Bearer " + token
    if body is not None:
        headers["Content-Type"] = "application/json"
        data = json.dumps(body).encode()
    request = urllib.request.Request("https://127.0.0.1:%s%s" % (API_PORT, path), data=data, method=method,
                                     headers=headers)
    try:
        with urllib.request.urlopen(request, context=context, timeout=20) as answer:
            return answer.status, json.loads(answer.read() or b"null")
    except urllib.error.HTTPError as refused:
        return refused.code, json.loads(refused.read() or b"null")


def login(folder, email, password, device):
    status, body = api(folder, "POST", "/v1/auth/login", device,
                       body={"email": email, "password": password, "deviceName": "another computer"})
    if status != 200:
        raise SystemExit("login failed: %d %s" % (status, body))
    return body["token"]


def sound_object(folder, name):
    """The path of the sound's full-quality object, from the service's own database."""
    import sqlite3
    data = os.path.join(folder, "data")
    with sqlite3.connect(os.path.join(data, "catalogue.sqlite3")) as c:
        row = c.execute("SELECT download_object FROM sounds WHERE name = ?", (name,)).fetchone()
    if row is None:
        raise SystemExit("no sound named %r" % name)
    return os.path.join(data, "objects", row[0])


def hide_object(folder, name, hidden):
    path = sound_object(folder, name)
    moved = path + ".hidden"
    source, target = (path, moved) if hidden else (moved, path)
    if os.path.exists(source):
        os.replace(source, target)
    return 0 if os.path.exists(target) else 1


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    command, folder, rest = argv[0], os.path.abspath(argv[1]), argv[2:]
    if command == "start":
        # A fresh catalogue every run: the test signs up a new account.
        shutil.rmtree(os.path.join(folder, "data"), ignore_errors=True)
        os.makedirs(folder, exist_ok=True)
        return subprocess.run([os.path.join(CATALOGUE, "service.sh"), "start", folder],
                              env=environment(folder)).returncode
    if command == "stop":
        # A frozen service would never see the stop's signal.
        signal_service(folder, signal.SIGCONT) if pid_of(folder) else None
        return subprocess.run([os.path.join(CATALOGUE, "service.sh"), "stop", folder],
                              env=environment(folder)).returncode
    if command == "halt":
        return halt(folder)
    if command == "kill":
        return halt(folder, (signal.SIGKILL,))
    if command in ("freeze", "thaw"):
        return signal_service(folder, signal.SIGSTOP if command == "freeze" else signal.SIGCONT)
    if command == "serve":
        return serve(folder, rest)
    if command == "cli":
        return subprocess.run([PYTHON, "-m", "velmoranth_catalogue", *rest], env=environment(folder)).returncode
    if command == "login" and len(rest) == 3:
        print(login(folder, *rest))
        return 0
    if command == "referral" and len(rest) == 2:
        device = "invite-reader"
        token = login(folder, rest[0], rest[1], device)
        status, body = api(folder, "GET", "/v1/referral", device, token)
        api(folder, "POST", "/v1/auth/logout", device, token)
        if status != 200:
            raise SystemExit("referral failed: %d %s" % (status, body))
        print(body["code"])
        return 0
    if command == "status" and len(rest) == 3:
        status, body = api(folder, "GET", rest[2], rest[1], rest[0])
        error = body.get("error") if isinstance(body, dict) else None
        print("%d %s" % (status, error.get("code", "") if isinstance(error, dict) else ""))
        return 0
    if command in ("hide-object", "show-object") and len(rest) == 1:
        return hide_object(folder, rest[0], command == "hide-object")
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
