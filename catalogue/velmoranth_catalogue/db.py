"""The SQLite database: its schema and one connection per thread."""

import queue
import sqlite3
import threading

SCHEMA = """
CREATE TABLE IF NOT EXISTS accounts (
    id INTEGER PRIMARY KEY,
    email TEXT NOT NULL UNIQUE COLLATE NOCASE,
    name TEXT NOT NULL,
    password_hash TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'blocked', 'suspended')),
    plan_name TEXT,
    plan_expires_at INTEGER,
    referral_code TEXT NOT NULL UNIQUE,
    referred_by INTEGER REFERENCES accounts(id),
    referral_rewarded INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS sessions (
    token_hash TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    device_id TEXT NOT NULL,
    device_name TEXT NOT NULL,
    device_os TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS packs (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    description TEXT NOT NULL,
    genre TEXT NOT NULL,
    tags TEXT NOT NULL,
    color TEXT NOT NULL,
    featured INTEGER NOT NULL DEFAULT 0,
    region TEXT NOT NULL,
    access TEXT NOT NULL CHECK (access IN ('free', 'early', 'premium')),
    early_until INTEGER,
    published_at INTEGER,
    updated_at INTEGER,
    popularity INTEGER NOT NULL DEFAULT 0,
    cover_object TEXT,
    demo_object TEXT,
    -- Kept by queries.refresh_pack_stats, so that pack lists need no scan of the sounds.
    sample_count INTEGER NOT NULL DEFAULT 0,
    loop_count INTEGER NOT NULL DEFAULT 0,
    oneshot_count INTEGER NOT NULL DEFAULT 0,
    midi_count INTEGER NOT NULL DEFAULT 0,
    total_bytes INTEGER NOT NULL DEFAULT 0,
    categories TEXT NOT NULL DEFAULT '[]'
);
CREATE INDEX IF NOT EXISTS packs_published ON packs(published_at);
CREATE TABLE IF NOT EXISTS sounds (
    id INTEGER PRIMARY KEY,
    pack_id INTEGER NOT NULL REFERENCES packs(id),
    name TEXT NOT NULL,
    type TEXT NOT NULL CHECK (type IN ('loop', 'oneshot')),
    category TEXT NOT NULL,
    bpm INTEGER,
    key TEXT,
    duration REAL NOT NULL,
    sample_rate INTEGER NOT NULL,
    channels INTEGER NOT NULL,
    size INTEGER NOT NULL,
    format TEXT NOT NULL,
    peaks TEXT NOT NULL,
    labels TEXT NOT NULL,
    folder TEXT NOT NULL,
    file_name TEXT NOT NULL,
    popularity INTEGER NOT NULL DEFAULT 0,
    preview_object TEXT NOT NULL,
    download_object TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS sounds_pack ON sounds(pack_id);
CREATE INDEX IF NOT EXISTS sounds_category ON sounds(category);
CREATE INDEX IF NOT EXISTS sounds_bpm ON sounds(bpm);
CREATE INDEX IF NOT EXISTS sounds_name ON sounds(name COLLATE NOCASE);
CREATE INDEX IF NOT EXISTS sounds_popularity ON sounds(popularity);
-- Free text over the name, the pack's name, the category and the labels; rowid = sound id.
CREATE VIRTUAL TABLE IF NOT EXISTS sounds_text USING fts5(
    name, pack, category, labels, tokenize = 'unicode61 remove_diacritics 2');
CREATE VIRTUAL TABLE IF NOT EXISTS sounds_words USING fts5vocab(sounds_text, 'row');
CREATE TABLE IF NOT EXISTS midi_items (
    id INTEGER PRIMARY KEY,
    pack_id INTEGER NOT NULL REFERENCES packs(id),
    name TEXT NOT NULL,
    file_name TEXT NOT NULL,
    folder TEXT NOT NULL,
    size INTEGER NOT NULL,
    bpm INTEGER,
    key TEXT,
    bars INTEGER NOT NULL,
    duration REAL NOT NULL,
    ppq INTEGER NOT NULL,
    notes TEXT NOT NULL,
    shape TEXT NOT NULL,
    object TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS midi_pack ON midi_items(pack_id);
CREATE TABLE IF NOT EXISTS library (
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    sound_id INTEGER NOT NULL REFERENCES sounds(id),
    size INTEGER NOT NULL,
    at INTEGER NOT NULL,
    PRIMARY KEY (account_id, sound_id)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS follows (
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    kind TEXT NOT NULL CHECK (kind IN ('genre', 'pack', 'category')),
    value TEXT NOT NULL,
    at INTEGER NOT NULL,
    PRIMARY KEY (account_id, kind, value)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS feedback (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    kind TEXT NOT NULL,
    message TEXT NOT NULL,
    sample_id INTEGER,
    pack_id INTEGER,
    at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS coupons (
    code TEXT PRIMARY KEY,
    days INTEGER NOT NULL CHECK (days > 0),
    plan_name TEXT NOT NULL,
    max_uses INTEGER NOT NULL,
    uses INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS coupon_uses (
    code TEXT NOT NULL REFERENCES coupons(code),
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    PRIMARY KEY (code, account_id)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS plans (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    duration_days INTEGER NOT NULL,
    price_inr INTEGER NOT NULL,
    price_usd REAL NOT NULL,
    badge TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS store_info (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS announcements (
    id INTEGER PRIMARY KEY,
    title TEXT NOT NULL,
    message TEXT NOT NULL,
    link_url TEXT NOT NULL,
    link_label TEXT NOT NULL,
    tone TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS banners (
    id INTEGER PRIMARY KEY,
    title TEXT NOT NULL,
    subtitle TEXT NOT NULL,
    image_object TEXT NOT NULL,
    link_url TEXT NOT NULL,
    link_pack INTEGER REFERENCES packs(id)
);
CREATE TABLE IF NOT EXISTS sections (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    icon TEXT NOT NULL,
    description TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS nav_items (
    position INTEGER PRIMARY KEY,
    key TEXT NOT NULL UNIQUE,
    label TEXT NOT NULL,
    icon TEXT NOT NULL,
    section_id INTEGER REFERENCES sections(id)
);
CREATE TABLE IF NOT EXISTS products (
    id INTEGER PRIMARY KEY,
    section_id INTEGER NOT NULL REFERENCES sections(id),
    name TEXT NOT NULL,
    short_description TEXT NOT NULL,
    description TEXT NOT NULL,
    version TEXT NOT NULL,
    platforms TEXT NOT NULL,
    formats TEXT NOT NULL,
    category TEXT NOT NULL,
    tags TEXT NOT NULL,
    access TEXT NOT NULL CHECK (access IN ('free', 'premium')),
    color TEXT NOT NULL,
    featured INTEGER NOT NULL DEFAULT 0,
    download_count INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL,
    version_updated_at INTEGER,
    install_guide TEXT NOT NULL,
    quick_guide TEXT NOT NULL,
    changelog TEXT NOT NULL,
    requirements TEXT NOT NULL,
    video_url TEXT NOT NULL,
    thumb_object TEXT,
    shot_objects TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS product_files (
    id INTEGER PRIMARY KEY,
    product_id INTEGER NOT NULL REFERENCES products(id),
    platform TEXT NOT NULL,
    label TEXT NOT NULL,
    kind TEXT NOT NULL CHECK (kind IN ('magnet', 'link', 'upload')),
    file_name TEXT NOT NULL,
    size INTEGER NOT NULL,
    target TEXT NOT NULL
);
"""


class Database:
    """Connections to one database file. A request borrows one for its whole life (its
    dependencies and its handler may run on different threads of the pool, one after another);
    the command line and the seed keep one per thread."""

    def __init__(self, path):
        self.path = str(path)
        self.local = threading.local()
        self.idle = queue.SimpleQueue()

    def _open(self):
        connection = sqlite3.connect(self.path, timeout=30, isolation_level=None, check_same_thread=False)
        connection.row_factory = sqlite3.Row
        connection.execute("PRAGMA foreign_keys = ON")
        connection.execute("PRAGMA synchronous = NORMAL")
        # Every connection reads through one shared mapping of the file instead of a cold cache of its own.
        connection.execute("PRAGMA mmap_size = 1073741824")
        return connection

    def connection(self):
        connection = getattr(self.local, "connection", None)
        if connection is None:
            connection = self.local.connection = self._open()
        return connection

    def borrow(self):
        try:
            return self.idle.get_nowait()
        except queue.Empty:
            return self._open()

    def give_back(self, connection):
        if connection.in_transaction:
            connection.rollback()
        self.idle.put(connection)

    def create(self):
        self.connection().execute("PRAGMA journal_mode = WAL")  # kept in the file
        self.connection().executescript(SCHEMA)


class Transaction:
    """`with Transaction(connection):` runs the block in one write transaction."""

    def __init__(self, connection):
        self.connection = connection

    def __enter__(self):
        self.connection.execute("BEGIN IMMEDIATE")
        return self.connection

    def __exit__(self, kind, value, trace):
        self.connection.execute("COMMIT" if kind is None else "ROLLBACK")
        return False
