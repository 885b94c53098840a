"""The seed: the same clock gives the same catalogue, byte for byte; the large option adds rows
that share the demo's audio."""

import sqlite3

from velmoranth_catalogue import seed, settings


def make(folder, now, large=0):
    config = settings.Settings({"DATA": str(folder), "LINK_SECRET": "test"})
    seed.seed(config, now, large, log=lambda *_: None)
    return config


def test_seed_is_deterministic(tmp_path):
    now = 1_767_000_000_000
    first, second = make(tmp_path / "a", now), make(tmp_path / "b", now)
    assert seed.catalogue_digest(first) == seed.catalogue_digest(second)
    assert seed.catalogue_digest(make(tmp_path / "c", now + 1)) != seed.catalogue_digest(first)


def test_demo_content(tmp_path):
    config = make(tmp_path / "demo", 1_767_000_000_000)
    db = sqlite3.connect(str(config.database))
    loops = db.execute("SELECT count(*) FROM sounds WHERE type = 'loop' AND bpm > 0").fetchone()[0]
    shots = db.execute("SELECT count(*) FROM sounds WHERE type = 'oneshot'").fetchone()[0]
    keyed = db.execute("SELECT count(*) FROM sounds WHERE key IS NOT NULL").fetchone()[0]
    assert loops >= 15 and shots >= 10 and keyed >= 15
    assert db.execute("SELECT count(*) FROM midi_items").fetchone()[0] >= 5
    assert db.execute("SELECT count(DISTINCT region) FROM packs").fetchone()[0] == 2
    for key, in db.execute("SELECT download_object FROM sounds"):
        with open(config.objects / key, "rb") as file:
            assert file.read(4) == b"RIFF"
    for key, in db.execute("SELECT preview_object FROM sounds"):
        data = (config.objects / key).read_bytes()
        assert data.startswith(b"OggS") and b"vorbis" in data[:64]
        wav = (config.objects / key.replace("previews/", "sounds/").replace(".ogg", ".wav")).stat().st_size
        if wav > 200_000:
            assert len(data) < wav / 8  # small previews
    for key, in db.execute("SELECT cover_object FROM packs"):
        assert (config.objects / key).read_bytes().startswith(b"\x89PNG")


def test_large_catalogue_shares_objects(tmp_path):
    config = make(tmp_path / "large", 1_767_000_000_000, large=2_500)
    db = sqlite3.connect(str(config.database))
    assert db.execute("SELECT count(*) FROM sounds").fetchone()[0] == 35 + 2_500
    assert db.execute("SELECT count(DISTINCT download_object) FROM sounds").fetchone()[0] == 35
    assert db.execute("SELECT count(*) FROM sounds_text").fetchone()[0] == 35 + 2_500
    assert db.execute("SELECT sum(sample_count) FROM packs WHERE id >= 1000").fetchone()[0] == 2_500
