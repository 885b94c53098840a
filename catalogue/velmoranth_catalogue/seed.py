"""The demo catalogue, made from synthesised audio. The same `now` gives the same database rows
and the same object bytes on every run (accounts aside: their password hashes are salted)."""

import hashlib
import json
import os
import random
import shutil
import subprocess
import tempfile

import numpy as np

from . import audio, queries
from .db import Database, Transaction

DAY = queries.DAY_MS
PPQ = 480

MAJOR = [0, 4, 7]
MINOR = [0, 3, 7]


class Objects:
    """Writes objects under the objects folder; sound files are named by their content."""

    def __init__(self, root):
        self.root = root

    def put(self, key, data):
        path = os.path.join(self.root, key)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as file:
            file.write(data)
        return key

    def put_sound(self, samples):
        """(wav key, preview key, wav size) of the samples: the WAV and a small Ogg Vorbis preview."""
        wav = audio.wav_bytes(samples)
        digest = hashlib.sha256(wav).hexdigest()[:20]
        wav_key = self.put("sounds/%s.wav" % digest, wav)
        preview_key = "previews/%s.ogg" % digest
        target = os.path.join(self.root, preview_key)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        # -R: sox's fixed random seed, so that the Ogg stream's serial number is the same each run.
        subprocess.run(["sox", "-R", "-q", os.path.join(self.root, wav_key), "-C", "0", target], check=True)
        return wav_key, preview_key, len(wav)


def _bars(bpm, bars):
    return 60.0 / bpm * 4 * bars


def drum_loop(rng, bpm, bars, style):
    beat = 60.0 / bpm * audio.RATE
    track = np.zeros(int(beat * 4 * bars))
    for bar in range(bars):
        base = bar * 4 * beat
        if style == "trap":
            for step in (0, 2.5, 3.25):
                audio.place(track, audio.kick(rng), base + step * beat)
            audio.place(track, audio.clap(rng), base + 2 * beat)
            for k in range(16):
                audio.place(track, audio.hat(rng) * (0.6 + 0.4 * (k % 2 == 0)), base + k * beat / 4)
        elif style == "house":
            for step in range(4):
                audio.place(track, audio.kick(rng), base + step * beat)
                audio.place(track, audio.hat(rng, open_=True) * 0.5, base + (step + 0.5) * beat)
            audio.place(track, audio.clap(rng), base + 1 * beat)
            audio.place(track, audio.clap(rng), base + 3 * beat)
        else:  # boom bap
            audio.place(track, audio.kick(rng), base)
            audio.place(track, audio.kick(rng), base + 2.75 * beat)
            audio.place(track, audio.snare(rng), base + 1 * beat)
            audio.place(track, audio.snare(rng), base + 3 * beat)
            for k in range(8):
                audio.place(track, audio.hat(rng), base + k * beat / 2)
    return audio.normalise(track)


def tabla_loop(rng, bpm, bars, root):
    beat = 60.0 / bpm * audio.RATE
    track = np.zeros(int(beat * 4 * bars))
    # teentaal-like phrase of dha, dhin, na, tin in sixteen eighths per two bars
    phrase = ["dha", "dhin", "dhin", "dha", "dha", "dhin", "dhin", "dha", "dha", "tin", "tin", "na", "na", "dhin", "dhin", "dha"]
    sounds = {"dha": (root, 1.3), "dhin": (root + 5, 1.2), "na": (root + 12, 1.05), "tin": (root + 7, 1.1)}
    for k in range(bars * 8):
        note, bend = sounds[phrase[k % 16]]
        audio.place(track, audio.tabla(rng, note, bend=bend), k * beat / 2)
        if phrase[k % 16] in ("dha", "dhin"):
            audio.place(track, audio.tabla(rng, root - 12, 0.5, 1.6) * 0.8, k * beat / 2)
    return audio.normalise(track)


def dhol_loop(rng, bpm, bars):
    beat = 60.0 / bpm * audio.RATE
    track = np.zeros(int(beat * 4 * bars))
    for k in range(bars * 8):
        audio.place(track, audio.tabla(rng, 38, 0.4, 1.8) * (1.0 if k % 4 == 0 else 0.5), k * beat / 2)
        if k % 2 == 1:
            audio.place(track, audio.snare(rng, 0.15) * 0.6, k * beat / 2)
    return audio.normalise(track)


def bass_loop(rng, bpm, bars, key, shape="saw"):
    beat = 60.0 / bpm
    root = audio.key_root(key, 1)
    minor = key.endswith("m")
    steps = [0, 0, 7, 0, 3 if minor else 4, 0, 10 if minor else 11, 7]
    track = np.zeros(int(audio.RATE * _bars(bpm, bars)))
    for k in range(bars * 8):
        audio.place(track, audio.bass_note(root + steps[k % 8], beat / 2 * 0.95, shape), k * beat / 2 * audio.RATE)
    return audio.normalise(track)


def progression(key):
    """Four chords of the key as MIDI notes (i-VI-III-VII in minor, I-V-vi-IV in major)."""
    root = audio.key_root(key, 3)
    if key.endswith("m"):
        return [[root + i for i in MINOR], [root + 8 + i for i in MAJOR], [root + 3 + i for i in MAJOR], [root + 10 + i for i in MAJOR]]
    return [[root + i for i in MAJOR], [root + 7 + i for i in MAJOR], [root + 9 + i for i in MINOR], [root + 5 + i for i in MAJOR]]


def chord_loop(rng, bpm, bars, key):
    beat = 60.0 / bpm
    track = np.zeros((2, int(audio.RATE * _bars(bpm, bars))))
    chords = progression(key)
    for bar in range(bars):
        audio.place(track, audio.chord_voice(chords[bar % 4], beat * 4, rng), bar * 4 * beat * audio.RATE)
    return audio.normalise(track)


def melody_notes(key, bars, seed):
    rng = random.Random(seed)
    root = audio.key_root(key, 4)
    scale = [0, 2, 3, 5, 7, 8, 10, 12] if key.endswith("m") else [0, 2, 4, 5, 7, 9, 11, 12]
    notes, at = [], 0
    while at < bars * 4 * PPQ:
        length = rng.choice([PPQ // 2, PPQ // 2, PPQ, PPQ * 2])
        notes.append([at, length, root + rng.choice(scale), rng.randint(70, 110)])
        at += length
    return notes


def melody_loop(rng, bpm, bars, key, seed):
    notes = melody_notes(key, bars, seed)
    track = np.zeros(int(audio.RATE * _bars(bpm, bars)))
    tick = 60.0 / bpm / PPQ * audio.RATE
    for start, length, note, velocity in notes:
        audio.place(track, audio.pluck(rng, note, length / PPQ * 60.0 / bpm + 0.3) * velocity / 127, start * tick)
    return audio.normalise(track)


def chord_notes(key, bars):
    notes = []
    for bar in range(bars):
        for note in progression(key)[bar % 4]:
            notes.append([bar * 4 * PPQ, 4 * PPQ - 10, note, 96])
    return notes


def bass_notes(key, bars):
    root = audio.key_root(key, 2)
    minor = key.endswith("m")
    steps = [0, 0, 7, 0, 3 if minor else 4, 0, 10 if minor else 11, 7]
    return [[k * PPQ // 2, PPQ // 2 - 20, root + steps[k % 8], 100] for k in range(bars * 8)]


# Each pack: id, name, genre, region, access, color pair, description, tags, featured,
# published days ago, updated days ago (or None), and its sounds and MIDI items.
PACKS = [
    dict(id=1, name="Midnight Trap Drums", genre="Trap, Hip Hop", region="western", access="free", featured=1,
         colors=((40, 20, 80), (220, 40, 120)), tags=["trap", "drums", "808"], published=40, updated=None,
         description="Hard trap drum loops, crisp one-shots and gliding 808s."),
    dict(id=2, name="Velvet Keys", genre="R&B, Neo Soul", region="western", access="premium", featured=1,
         colors=((20, 60, 90), (230, 190, 120)), tags=["chords", "keys", "rnb"], published=25, updated=None,
         description="Warm chord loops and their MIDI, ready to reharmonise."),
    dict(id=3, name="Sub Pressure", genre="EDM, Bass House", region="western", access="early", featured=0,
         colors=((10, 10, 10), (40, 220, 160)), tags=["bass", "house", "edm"], published=3, updated=None,
         description="Rolling bass house basslines and four-to-the-floor drums."),
    dict(id=4, name="Monsoon Tabla", genre="Indian Classical, Bollywood", region="indian", access="premium", featured=1,
         colors=((90, 30, 10), (250, 170, 40)), tags=["tabla", "percussion", "classical"], published=18, updated=None,
         description="Tabla grooves in teentaal feel and single strokes tuned to C#."),
    dict(id=5, name="Dhol Starter", genre="Punjabi, Bhangra", region="indian", access="free", featured=0,
         colors=((120, 10, 40), (255, 210, 0)), tags=["dhol", "bhangra", "punjabi"], published=60, updated=None,
         description="Driving dhol loops for bhangra and Punjabi pop."),
    dict(id=6, name="Raga Melodies", genre="Indian Classical", region="indian", access="premium", featured=0,
         colors=((30, 10, 60), (150, 90, 255)), tags=["melody", "pluck", "midi"], published=90, updated=2,
         description="Plucked melodic phrases over classic scales, with every phrase as MIDI."),
    dict(id=7, name="Lo-fi Dust", genre="Lo-fi, Hip Hop", region="western", access="free", featured=0,
         colors=((60, 50, 40), (200, 170, 140)), tags=["lofi", "chill"], published=None, updated=None,
         description="Dusty boom bap drums and mellow chords (a draft until it is published)."),
]


def pack_content(pack_id, rng):
    """(sounds, midi items) of a pack: each sound a dict with its samples and catalogue fields."""
    sounds, midi = [], []

    def add(name, samples, type_, category, folder, labels, bpm=None, key=None):
        sounds.append(dict(name=name, samples=samples, type=type_, category=category, folder=folder,
                           labels=labels, bpm=bpm, key=key))

    if pack_id == 1:
        for bpm, style in ((140, "trap"), (150, "trap"), (90, "boombap")):
            add("Midnight %s Drums %d" % (style.title(), bpm), drum_loop(rng, bpm, 2, style), "loop",
                "Drums / Full Loops", "Loops", ["drums", style, "dark"], bpm)
        for i in range(3):
            add("Midnight Kick %02d" % (i + 1), audio.normalise(audio.kick(rng, 0.4 + 0.1 * i)), "oneshot",
                "Drums / Kicks", "One-shots/Kicks", ["kick", "punchy"])
        add("Midnight Clap 01", audio.normalise(audio.clap(rng)), "oneshot", "Drums / Claps", "One-shots/Claps", ["clap"])
        add("Midnight Hat 01", audio.normalise(audio.hat(rng)), "oneshot", "Drums / Hi-hats", "One-shots/Hats", ["hihat", "closed"])
        add("Midnight Open Hat 01", audio.normalise(audio.hat(rng, open_=True)), "oneshot", "Drums / Hi-hats",
            "One-shots/Hats", ["hihat", "open"])
        for key in ("F#m", "Gm"):
            root = audio.key_root(key, 1)
            add("Midnight 808 %s" % key, audio.normalise(audio.bass_note(root, 1.2, "808")), "oneshot",
                "Bass / 808", "One-shots/808s", ["808", "sub"], key=key)
    elif pack_id == 2:
        for key, bpm in (("Am", 90), ("C", 90), ("Fm", 84), ("D#", 96)):
            add("Velvet Chords %s %d" % (key, bpm), chord_loop(rng, bpm, 4, key), "loop", "Keys / Chords",
                "Chord Loops", ["chords", "warm", "keys"], bpm, key)
            midi.append(dict(name="Velvet Chords %s" % key, notes=chord_notes(key, 4), bpm=bpm, key=key, bars=4,
                             folder="Chords"))
        midi.append(dict(name="Velvet Bassline Am", notes=bass_notes("Am", 2), bpm=90, key="Am", bars=2, folder="Bass"))
    elif pack_id == 3:
        for key in ("F", "G", "A#m"):
            add("Sub Pressure Bass %s 124" % key, bass_loop(rng, 124, 2, key), "loop", "Bass / Basslines",
                "Bass Loops", ["bass", "house", "rolling"], 124, key)
        add("Sub Pressure Drums 124", drum_loop(rng, 124, 2, "house"), "loop", "Drums / Full Loops", "Drum Loops",
            ["drums", "house"], 124)
        add("Sub Pressure Stab F", audio.normalise(audio.chord_voice([53, 57, 60], 0.6, rng)), "oneshot",
            "Synth / Stabs", "One-shots", ["stab", "chord"], key="F")
    elif pack_id == 4:
        root = audio.key_root("C#", 3)
        for bpm in (80, 100, 120):
            add("Monsoon Tabla Groove %d" % bpm, tabla_loop(rng, bpm, 2, root), "loop", "Percussion / Tabla",
                "Grooves", ["tabla", "teentaal", "indian"], bpm, "C#")
        for stroke, (note, bend) in (("Dha", (root, 1.3)), ("Na", (root + 12, 1.05)), ("Tin", (root + 7, 1.1)),
                                     ("Ge", (root - 12, 1.6))):
            add("Monsoon Tabla %s" % stroke, audio.normalise(audio.tabla(rng, note, bend=bend)), "oneshot",
                "Percussion / Tabla", "Strokes", ["tabla", stroke.lower()], key="C#")
    elif pack_id == 5:
        for bpm in (160, 170):
            add("Dhol Starter Loop %d" % bpm, dhol_loop(rng, bpm, 2), "loop", "Percussion / Dhol", "Loops",
                ["dhol", "bhangra"], bpm)
        add("Dhol Starter Hit", audio.normalise(audio.tabla(rng, 38, 0.5, 1.8)), "oneshot", "Percussion / Dhol",
            "One-shots", ["dhol", "hit"])
    elif pack_id == 6:
        for n, (key, bpm) in enumerate((("Dm", 100), ("E", 110), ("Gm", 95))):
            add("Raga Phrase %s %d" % (key, bpm), melody_loop(rng, bpm, 2, key, 600 + n), "loop", "Melodic / Pluck",
                "Phrases", ["melody", "pluck", "raga"], bpm, key)
            midi.append(dict(name="Raga Phrase %s" % key, notes=melody_notes(key, 2, 600 + n), bpm=bpm, key=key, bars=2,
                             folder="Phrases"))
    elif pack_id == 7:
        add("Lo-fi Dust Drums 85", drum_loop(rng, 85, 2, "boombap"), "loop", "Drums / Full Loops", "Loops",
            ["drums", "lofi", "dusty"], 85)
        add("Lo-fi Dust Chords Em 85", chord_loop(rng, 85, 2, "Em"), "loop", "Keys / Chords", "Loops",
            ["chords", "lofi"], 85, "Em")
    return sounds, midi


def _clear(connection):
    for table in ("library", "follows", "feedback", "coupon_uses", "coupons", "sessions", "accounts", "product_files",
                  "products", "nav_items", "sections", "banners", "announcements", "store_info", "plans", "midi_items",
                  "sounds_text", "sounds", "packs"):
        connection.execute("DELETE FROM %s" % table)


def seed(settings, now, large=0, log=print):
    """Makes a fresh database and objects folder with the demo catalogue; large adds that many
    sounds more, as rows that share the demo's audio objects."""
    if settings.database.exists():
        for suffix in ("", "-wal", "-shm"):
            path = str(settings.database) + suffix
            if os.path.exists(path):
                os.remove(path)
    shutil.rmtree(settings.objects, ignore_errors=True)
    os.makedirs(settings.objects)
    database = Database(settings.database)
    database.create()
    c = database.connection()
    objects = Objects(str(settings.objects))
    shared = []
    with Transaction(c):
        _clear(c)
        for entry in PACKS:
            rng = np.random.RandomState(entry["id"])
            log("seed: pack %d %s" % (entry["id"], entry["name"]))
            cover = objects.put("covers/pack-%d.png" % entry["id"], audio.cover(*entry["colors"], rng))
            published = now - entry["published"] * DAY if entry["published"] is not None else None
            updated = now - entry["updated"] * DAY if entry["updated"] is not None else published
            c.execute("INSERT INTO packs (id, name, description, genre, tags, color, featured, region, access, early_until,"
                      " published_at, updated_at, popularity, cover_object) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                      (entry["id"], entry["name"], entry["description"], entry["genre"], json.dumps(entry["tags"]),
                       "#%02x%02x%02x" % entry["colors"][1], entry["featured"], entry["region"], entry["access"],
                       now + 10 * DAY if entry["access"] == "early" else None, published, updated,
                       100 - entry["published"] if entry["published"] is not None else 0, cover))
            sounds, midi = pack_content(entry["id"], rng)
            demo = None
            for number, s in enumerate(sounds):
                wav_key, preview_key, size = objects.put_sound(s["samples"])
                channels = 1 if s["samples"].ndim == 1 else 2
                values = dict(pack_id=entry["id"], name=s["name"], type=s["type"], category=s["category"], bpm=s["bpm"],
                              key=s["key"], duration=round(s["samples"].shape[-1] / audio.RATE, 3),
                              sample_rate=audio.RATE, channels=channels, size=size, format="wav",
                              peaks=audio.peaks(s["samples"]), labels=json.dumps(s["labels"]), folder=s["folder"],
                              file_name=s["name"] + ".wav", popularity=(entry["id"] * 7 + number * 3) % 20,
                              preview_object=preview_key, download_object=wav_key)
                queries.insert_sound(c, values)
                shared.append(values)
                if demo is None and s["type"] == "loop":
                    demo = preview_key
            c.execute("UPDATE packs SET demo_object = ? WHERE id = ?", (demo, entry["id"]))
            for m in midi:
                data = audio.midi_file(m["notes"], PPQ, m["bpm"])
                key = objects.put("midi/%s.mid" % hashlib.sha256(data).hexdigest()[:20], data)
                c.execute("INSERT INTO midi_items (pack_id, name, file_name, folder, size, bpm, key, bars, duration, ppq,"
                          " notes, shape, object) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                          (entry["id"], m["name"], m["name"] + ".mid", m["folder"], len(data), m["bpm"], m["key"], m["bars"],
                           round(m["bars"] * 4 * 60.0 / m["bpm"], 3), PPQ, json.dumps(m["notes"]),
                           audio.midi_shape(m["notes"], PPQ, m["bars"] * 4), key))
        if large:
            log("seed: %d more sounds for the large catalogue" % large)
            _large(c, shared, large, now)
        queries.index_sounds(c)
        queries.refresh_pack_stats(c)
        _store(c, objects, now)
    c.execute("PRAGMA optimize")
    log("seed: done (%d sounds)" % c.execute("SELECT count(*) FROM sounds").fetchone()[0])
    return database


WORDS_A = ["Dark", "Bright", "Dusty", "Warm", "Cold", "Heavy", "Soft", "Deep", "Vintage", "Neon", "Golden", "Crystal",
           "Hazy", "Punchy", "Smooth", "Gritty", "Lush", "Airy", "Metallic", "Wooden"]
WORDS_B = ["Kick", "Snare", "Clap", "Hat", "Bass", "Chord", "Pluck", "Pad", "Lead", "Tabla", "Dhol", "Sitar", "Flute",
           "Piano", "Guitar", "Vocal", "Riser", "Impact", "Groove", "Fill"]
KEYS = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
KEYS = KEYS + [k + "m" for k in KEYS]


def _large(c, shared, count, now):
    rng = random.Random(20261226)
    per_pack = 100
    first_pack = 1000
    for index in range((count + per_pack - 1) // per_pack):
        pack_id = first_pack + index
        c.execute("INSERT INTO packs (id, name, description, genre, tags, color, featured, region, access,"
                  " published_at, updated_at, popularity, cover_object) VALUES (?,?,?,?,?,?,0,?,?,?,?,?,?)",
                  (pack_id, "Scale Pack %04d" % index, "A generated pack for scale tests.", "Scale, Test",
                   json.dumps(["scale"]), "#808080", "western" if index % 2 else "indian",
                   "free" if index % 3 == 0 else "premium", now - (400 + index) * DAY, now - (400 + index) * DAY,
                   0, "covers/pack-1.png"))
        rows = []
        for k in range(min(per_pack, count - index * per_pack)):
            base = shared[rng.randrange(len(shared))]
            a, b = rng.choice(WORDS_A), rng.choice(WORDS_B)
            loop = base["type"] == "loop"
            name = "%s %s %s %d" % (a, b, "Loop" if loop else "Shot", rng.randint(1, 999))
            rows.append((pack_id, name, base["type"], "%s / %s" % (b, a), rng.randint(70, 175) if loop else None,
                         rng.choice(KEYS) if rng.random() < 0.7 else None, base["duration"], base["sample_rate"],
                         base["channels"], base["size"], "wav", base["peaks"], json.dumps([a.lower(), b.lower()]),
                         "Folder %d" % (k % 5), name + ".wav", rng.randint(0, 1000), base["preview_object"],
                         base["download_object"]))
        c.executemany("INSERT INTO sounds (pack_id, name, type, category, bpm, key, duration, sample_rate, channels, size,"
                      " format, peaks, labels, folder, file_name, popularity, preview_object, download_object)"
                      " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", rows)


def _store(c, objects, now):
    c.executemany("INSERT INTO plans (id, name, duration_days, price_inr, price_usd, badge) VALUES (?,?,?,?,?,?)",
                  [(1, "Monthly", 30, 499, 6.99, ""), (2, "Quarterly", 90, 1299, 15.99, "Save 13%"),
                   (3, "Yearly", 365, 3999, 47.99, "Best value")])
    c.executemany("INSERT INTO store_info (key, value) VALUES (?, ?)", [
        ("telegram", "velmoranth_store"), ("whatsapp", "+1 555 0100"), ("email", "store@velmoranth.invalid"),
        ("message", "Hi! I'd like the {plan} plan of Velmoranth ({price}). My account is {email}.")])
    c.execute("INSERT INTO announcements (id, title, message, link_url, link_label, tone) VALUES (1, ?, ?, ?, ?, ?)",
              ("Welcome to the demo catalogue", "Every sound here is synthesised by the catalogue's seed.",
               "", "", "info"))
    rng = np.random.RandomState(99)
    image = objects.put("banners/1.png", audio.cover((20, 40, 120), (250, 120, 60), rng, 256))
    c.execute("INSERT INTO banners (id, title, subtitle, image_object, link_url, link_pack) VALUES (1, ?, ?, ?, '', 2)",
              ("Velvet Keys is out", "Chord loops with their MIDI", image))
    c.execute("INSERT INTO sections (id, name, icon, description) VALUES (1, 'Plug-ins', 'plug',"
              " 'Small tools that work well with your sounds.')")
    c.executemany("INSERT INTO nav_items (position, key, label, icon, section_id) VALUES (?,?,?,?,?)", [
        (1, "packs", "Packs", "grid", None), (2, "western", "Western packs", "globe", None),
        (3, "indian", "Indian packs", "sun", None), (4, "midi", "MIDI packs", "piano", None),
        (5, "sounds", "All Sounds", "wave", None), (6, "loops", "Loops", "loop", None),
        (7, "oneshots", "One-shots", "dot", None), (8, "plugins", "Plug-ins", "plug", 1)])
    thumb = objects.put("products/1-thumb.png", audio.cover((10, 80, 60), (200, 250, 120), np.random.RandomState(5), 128))
    shot = objects.put("products/1-shot-0.png", audio.cover((10, 30, 60), (120, 200, 250), np.random.RandomState(6), 256))
    tool = objects.put("products/velmoranth-tuner-1.2.0.zip", b"PK\x05\x06" + b"\x00" * 18)
    c.executemany("INSERT INTO products (id, section_id, name, short_description, description, version, platforms, formats,"
                  " category, tags, access, color, featured, download_count, created_at, version_updated_at, install_guide,"
                  " quick_guide, changelog, requirements, video_url, thumb_object, shot_objects)"
                  " VALUES (?,1,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", [
                      (1, "Velmoranth Tuner", "A chromatic tuner", "Tunes samples and instruments by ear and by eye.",
                       "1.2.0", json.dumps(["windows", "mac", "linux"]), json.dumps(["VST3"]), "Utility",
                       json.dumps(["tuner"]), "free", "#30c080", 1, 12, now - 50 * DAY, now - 5 * DAY,
                       "Unzip into your VST3 folder.", "Load it on a track.", "1.2.0: sharper display.", "Any VST3 host.",
                       "", thumb, json.dumps([shot])),
                      (2, "Tape Saturator", "Warm tape colour", "Adds the glue of tape to drums and basses.", "2.0.1",
                       json.dumps(["windows", "mac"]), json.dumps(["VST3", "AU"]), "Effect", json.dumps(["saturation"]),
                       "premium", "#c08030", 0, 4, now - 20 * DAY, now - 20 * DAY, "Run the installer.",
                       "Drive to taste.", "2.0.1: fixes.", "Windows 10 or macOS 12.", "", None, "[]")])
    c.executemany("INSERT INTO product_files (id, product_id, platform, label, kind, file_name, size, target)"
                  " VALUES (?,?,?,?,?,?,?,?)", [
                      (1, 1, "any", "Tuner 1.2.0 (all systems)", "upload", "velmoranth-tuner-1.2.0.zip", 22, tool),
                      (2, 2, "windows", "Installer for Windows", "link", "tape-saturator-2.0.1.exe", 0,
                       "https://velmoranth.invalid/products/tape-saturator-2.0.1.exe"),
                      (3, 2, "mac", "Torrent for Mac", "magnet", "tape-saturator-2.0.1.dmg", 0,
                       "magnet:?xt=urn:btih:0000000000000000000000000000000000000000")])
    c.execute("INSERT INTO coupons (code, days, plan_name, max_uses) VALUES ('DEMO7', 7, 'Member', 1000)")


def catalogue_digest(settings):
    """A digest of every catalogue table (accounts aside) and every object's bytes."""
    digest = hashlib.sha256()
    database = Database(settings.database)
    c = database.connection()
    for table in ("packs", "sounds", "midi_items", "plans", "store_info", "announcements", "banners", "sections",
                  "nav_items", "products", "product_files", "coupons"):
        for row in c.execute("SELECT * FROM %s ORDER BY 1" % table):
            digest.update(json.dumps(list(row)).encode())
    for row in c.execute("SELECT rowid, * FROM sounds_text ORDER BY rowid"):
        digest.update(json.dumps(list(row)).encode())
    for folder, _, files in sorted(os.walk(settings.objects)):
        for name in sorted(files):
            path = os.path.join(folder, name)
            digest.update(os.path.relpath(path, settings.objects).encode())
            with open(path, "rb") as file:
                digest.update(hashlib.sha256(file.read()).digest())
    return digest.hexdigest()
