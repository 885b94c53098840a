"""Every setting of the service in one place. Each is read from an environment variable;
`python3 -m velmoranth_catalogue settings` prints them with their defaults."""

import dataclasses
import os
import secrets
from pathlib import Path

PREFIX = "VELMORANTH_CATALOGUE_"


@dataclasses.dataclass(frozen=True)
class Setting:
    name: str
    default: str
    help: str


# name, default, meaning. The link secret has no built-in value: without the variable a random
# one is made once per data folder and kept there.
SETTINGS = [
    Setting("DATA", "catalogue-data", "folder of the database, the objects and the link secret"),
    Setting("API_HOST", "127.0.0.1", "address the API listens on (loopback only)"),
    Setting("API_PORT", "8443", "port of the API (HTTPS)"),
    Setting("STORAGE_HOST", "objects.localhost", "host name in download and preview links"),
    Setting("STORAGE_BIND", "127.0.0.1", "address the object storage listens on"),
    Setting("STORAGE_PORT", "443", "port of the object storage (HTTPS); links leave it out when it is 443"),
    Setting("STORAGE_SUFFIX", ".localhost", "domain suffix the program accepts in links; the storage host must end in it"),
    Setting("TLS_CERT", "", "certificate file (PEM) for both listeners"),
    Setting("TLS_KEY", "", "private key file (PEM) for both listeners"),
    Setting("LINK_SECRET", "", "secret of the link signatures (empty: random, kept in DATA/link-secret)"),
    Setting("LINK_LIFETIME", "3600", "seconds a download or preview link stays valid"),
    Setting("CORS_ORIGIN", "juce://juce.backend", "the page's origin, allowed to call the API"),
    Setting("DEMO_EMAIL", "demo@velmoranth.invalid", "e-mail of the demo account the seed creates"),
    Setting("DEMO_PASSWORD", "velmoranth-demo", "password of the demo account"),
    Setting("DEMO_PLAN_DAYS", "30", "days of plan the demo account gets (0: a free account)"),
    Setting("MIN_APP_VERSION", "0.4.0", "oldest program version that may use the API (older: 426)"),
    Setting("LATEST_APP_VERSION", "0.4.0", "newest program version, shown by the page's update check"),
    Setting("UPDATE_URL", "https://velmoranth.invalid/download", "where the update check sends users"),
    Setting("SIGNUP_DAYS", "7", "plan days a friend gets for signing up with a referral code"),
    Setting("REWARD_DAYS", "7", "plan days the referrer gets for each friend who joins"),
    Setting("TRIAL_DAYS", "0", "plan days every new account gets"),
    Setting("MIDI_PREVIEW_BEATS", "8", "beats of a member-only MIDI item a free account hears"),
]


def _environment(name):
    return os.environ.get(PREFIX + name, "")


class Settings:
    """The settings as read at start-up; attributes are the lower-cased names."""

    def __init__(self, overrides=None):
        overrides = overrides or {}
        for setting in SETTINGS:
            value = overrides.get(setting.name, _environment(setting.name) or setting.default)
            setattr(self, setting.name.lower(), value)
        self.data = Path(self.data).resolve()
        for number in ("api_port", "storage_port", "link_lifetime", "demo_plan_days", "signup_days",
                       "reward_days", "trial_days", "midi_preview_beats"):
            setattr(self, number, int(getattr(self, number)))
        if not self.storage_suffix.startswith(".") or not self.storage_host.endswith(self.storage_suffix):
            raise ValueError("the storage host must end in the storage suffix, which begins with a dot")
        self._secret = self.link_secret.encode() if self.link_secret else None

    @property
    def database(self):
        return self.data / "catalogue.sqlite3"

    @property
    def objects(self):
        return self.data / "objects"

    @property
    def storage_origin(self):
        port = "" if self.storage_port == 443 else ":%d" % self.storage_port
        return "https://" + self.storage_host + port

    def secret(self):
        """The link secret, made and kept in the data folder on first use when none is set."""
        if self._secret is None:
            path = self.data / "link-secret"
            if not path.exists():
                self.data.mkdir(parents=True, exist_ok=True)
                fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
                with os.fdopen(fd, "w") as file:
                    file.write(secrets.token_hex(32))
            self._secret = path.read_text().strip().encode()
        return self._secret


def describe():
    """The settings with their defaults, one per line, for the command line."""
    lines = []
    for setting in SETTINGS:
        current = _environment(setting.name)
        shown = "(set)" if setting.name == "LINK_SECRET" and current else current
        lines.append("%s%s\n    default: %r%s\n    %s" % (
            PREFIX, setting.name, setting.default, ("   now: %r" % shown) if current else "", setting.help))
    return "\n".join(lines)
