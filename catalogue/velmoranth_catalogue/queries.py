"""Every SQL statement of the service. Values always travel as bound parameters; the only text
put together here is fixed SQL chosen from tables in this file, and FTS match expressions that
are built from word characters alone, each word quoted."""

import json
import re
import secrets
import time

from .db import Transaction

DAY_MS = 86_400_000


def now_ms():
    return int(time.time() * 1000)


# --- accounts and sessions -----------------------------------------------------------------------

def account_by_email(c, email):
    return c.execute("SELECT * FROM accounts WHERE email = ?", (email,)).fetchone()


def account_by_id(c, account_id):
    return c.execute("SELECT * FROM accounts WHERE id = ?", (account_id,)).fetchone()


def account_by_referral(c, code):
    return c.execute("SELECT * FROM accounts WHERE referral_code = ?", (code,)).fetchone()


def _referral_code(c):
    alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789"
    while True:
        code = "".join(secrets.choice(alphabet) for _ in range(8))
        if account_by_referral(c, code) is None:
            return code


def create_account(c, email, name, password_hash, referred_by=None):
    """The new account's id; None when the e-mail is taken."""
    if account_by_email(c, email) is not None:
        return None
    cursor = c.execute(
        "INSERT INTO accounts (email, name, password_hash, referral_code, referred_by, created_at)"
        " VALUES (?, ?, ?, ?, ?, ?)", (email, name, password_hash, _referral_code(c), referred_by, now_ms()))
    return cursor.lastrowid


def set_password_hash(c, account_id, password_hash):
    c.execute("UPDATE accounts SET password_hash = ? WHERE id = ?", (password_hash, account_id))


def extend_plan(c, account_id, plan_name, days):
    """Adds days to the account's plan, counted from its expiry or from now, whichever is later."""
    row = account_by_id(c, account_id)
    start = max(now_ms(), row["plan_expires_at"] or 0)
    expires = start + days * DAY_MS
    c.execute("UPDATE accounts SET plan_name = ?, plan_expires_at = ? WHERE id = ?", (plan_name, expires, account_id))
    return expires


def set_status(c, account_id, status):
    c.execute("UPDATE accounts SET status = ? WHERE id = ?", (status, account_id))


def mark_referral_rewarded(c, account_id):
    c.execute("UPDATE accounts SET referral_rewarded = 1 WHERE id = ?", (account_id,))


def referral_counts(c, account_id):
    row = c.execute("SELECT count(*) AS invited, coalesce(sum(referral_rewarded), 0) AS rewarded"
                    " FROM accounts WHERE referred_by = ?", (account_id,)).fetchone()
    return row["invited"], row["rewarded"]


def create_session(c, token_hash, account_id, device_id, device_name, device_os):
    c.execute("INSERT INTO sessions (token_hash, account_id, device_id, device_name, device_os, created_at)"
              " VALUES (?, ?, ?, ?, ?, ?)", (token_hash, account_id, device_id, device_name, device_os, now_ms()))


def session(c, token_hash):
    return c.execute("SELECT * FROM sessions WHERE token_hash = ?", (token_hash,)).fetchone()


def delete_session(c, token_hash):
    c.execute("DELETE FROM sessions WHERE token_hash = ?", (token_hash,))


# --- packs ---------------------------------------------------------------------------------------

PUBLISHED = "p.published_at IS NOT NULL"

# The pack lists of the home page and of the packs request, by section id.
PACK_SECTIONS = {
    "featured": ("p.featured = 1", "p.published_at DESC, p.id DESC"),
    "new": ("1", "p.published_at DESC, p.id DESC"),
    "popular": ("1", "p.popularity DESC, p.id DESC"),
    "western": ("p.region = 'western'", "p.published_at DESC, p.id DESC"),
    "indian": ("p.region = 'indian'", "p.published_at DESC, p.id DESC"),
}


def _like(text):
    return "%" + text.replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_") + "%"


def packs(c, section=None, q="", midi=False, offset=0, limit=60):
    """One page of published packs and whether more follow."""
    where, order = PACK_SECTIONS.get(section or "new", PACK_SECTIONS["new"])
    clauses, params = [PUBLISHED, where], []
    if midi:
        clauses.append("p.midi_count > 0")
    for word in q.split()[:10]:
        clauses.append("(p.name LIKE ? ESCAPE '\\' OR p.genre LIKE ? ESCAPE '\\' OR p.tags LIKE ? ESCAPE '\\')")
        params += [_like(word)] * 3
    rows = c.execute("SELECT p.* FROM packs p WHERE " + " AND ".join(clauses) + " ORDER BY " + order +
                     " LIMIT ? OFFSET ?", params + [limit + 1, offset]).fetchall()
    return rows[:limit], len(rows) > limit


def pack(c, pack_id, published_only=True):
    return c.execute("SELECT p.* FROM packs p WHERE p.id = ?" + (" AND " + PUBLISHED if published_only else ""),
                     (pack_id,)).fetchone()


def all_packs(c):
    return c.execute("SELECT p.* FROM packs p ORDER BY p.id").fetchall()


def publish_pack(c, pack_id):
    """Publishes a draft, or marks a published pack as updated. 'published', 'updated' or None."""
    row = pack(c, pack_id, published_only=False)
    if row is None:
        return None
    at = now_ms()
    if row["published_at"] is None:
        c.execute("UPDATE packs SET published_at = ?, updated_at = ? WHERE id = ?", (at, at, pack_id))
        return "published"
    c.execute("UPDATE packs SET updated_at = ? WHERE id = ?", (at, pack_id))
    return "updated"


def refresh_pack_stats(c, pack_id=None):
    ids = [pack_id] if pack_id is not None else [r[0] for r in c.execute("SELECT id FROM packs")]
    for one in ids:
        row = c.execute("SELECT count(*), coalesce(sum(type = 'loop'), 0), coalesce(sum(type = 'oneshot'), 0),"
                        " coalesce(sum(size), 0) FROM sounds WHERE pack_id = ?", (one,)).fetchone()
        categories = [r[0] for r in c.execute(
            "SELECT DISTINCT category FROM sounds WHERE pack_id = ? AND category != '' ORDER BY category", (one,))]
        midi = c.execute("SELECT count(*), coalesce(sum(size), 0) FROM midi_items WHERE pack_id = ?", (one,)).fetchone()
        c.execute("UPDATE packs SET sample_count = ?, loop_count = ?, oneshot_count = ?, total_bytes = ?,"
                  " midi_count = ?, categories = ? WHERE id = ?",
                  (row[0], row[1], row[2], row[3] + midi[1], midi[0], json.dumps(categories), one))


def add_pack_popularity(c, pack_id, amount=1):
    c.execute("UPDATE packs SET popularity = popularity + ? WHERE id = ?", (amount, pack_id))


# --- sounds --------------------------------------------------------------------------------------

SOUND_SELECT = "SELECT s.*, p.name AS pack_name, p.access AS pack_access FROM sounds s JOIN packs p ON p.id = s.pack_id"

SORTS = {
    "recent": "s.id",
    "name": "s.name COLLATE NOCASE",
    "bpm": "s.bpm",
    "key": "s.key",
    "duration": "s.duration",
    "popular": "s.popularity",
}
NULLABLE_SORTS = {"bpm", "key"}

WORD = re.compile(r"\w+", re.UNICODE)


def words(text, limit=10):
    """The search words of a text: runs of letters and digits, lower-cased, at most 40 characters."""
    return [w[:40] for w in WORD.findall(text.lower())][:limit]


def match_expression(found, joiner=" "):
    """An FTS5 expression: each word quoted, as a prefix; quotes cannot occur inside a word."""
    return joiner.join('"%s"*' % w for w in found)


def sound(c, sound_id):
    return c.execute(SOUND_SELECT + " WHERE s.id = ? AND " + PUBLISHED, (sound_id,)).fetchone()


def pack_sounds(c, pack_id):
    return c.execute(SOUND_SELECT + " WHERE s.pack_id = ? ORDER BY s.folder, s.name, s.id", (pack_id,)).fetchall()


def sounds_by_ids(c, ids):
    found = {}
    for start in range(0, len(ids), 400):
        chunk = ids[start:start + 400]
        rows = c.execute(SOUND_SELECT + " WHERE " + PUBLISHED + " AND s.id IN (%s)" % ",".join("?" * len(chunk)), chunk)
        found.update((row["id"], row) for row in rows)
    return [found[i] for i in ids if i in found]


def search_sounds(c, f, offset=0, limit=100):
    """One page of sounds matching the filters f (a dict of checked values) and whether more follow."""
    clauses, params = [PUBLISHED], []
    if f.get("q"):
        clauses.append("s.id IN (SELECT rowid FROM sounds_text WHERE sounds_text MATCH ?)")
        params.append(match_expression(f["q"]))
    if f.get("exclude"):
        clauses.append("s.id NOT IN (SELECT rowid FROM sounds_text WHERE sounds_text MATCH ?)")
        params.append(match_expression(f["exclude"], " OR "))
    if f.get("type"):
        clauses.append("s.type = ?")
        params.append(f["type"])
    if f.get("keys"):
        clauses.append("s.key IN (%s)" % ",".join("?" * len(f["keys"])))
        params += f["keys"]
    if f.get("tag"):
        clauses.append("EXISTS (SELECT 1 FROM json_each(s.labels) WHERE json_each.value = ?)")
        params.append(f["tag"])
    if f.get("bpmMin") is not None:
        clauses.append("s.bpm >= ?")
        params.append(f["bpmMin"])
    if f.get("bpmMax") is not None:
        clauses.append("s.bpm <= ?")
        params.append(f["bpmMax"])
    if f.get("category"):
        # The path itself or anything below it: a range over the category index (" 0" sorts
        # right after every text that begins " / ").
        clauses.append("(s.category = ? OR (s.category >= ? AND s.category < ?))")
        params += [f["category"], f["category"] + " / ", f["category"] + " 0"]
    if f.get("packId"):
        clauses.append("s.pack_id = ?")
        params.append(f["packId"])
    field = f.get("sort") or "recent"
    direction = "ASC" if f.get("dir") == "asc" else "DESC"
    order = SORTS[field] + " " + direction + ", s.id " + direction
    if field in NULLABLE_SORTS:
        order = "(%s IS NULL), " % SORTS[field] + order
    rows = c.execute(SOUND_SELECT + " WHERE " + " AND ".join(clauses) + " ORDER BY " + order + " LIMIT ? OFFSET ?",
                     params + [limit + 1, offset]).fetchall()
    return rows[:limit], len(rows) > limit


def search_vocabulary(c):
    return [row[0] for row in c.execute("SELECT term FROM sounds_words ORDER BY doc DESC LIMIT 20000")]


def similar_sounds(c, row, limit=12):
    return c.execute(
        SOUND_SELECT + " WHERE " + PUBLISHED + " AND s.id != ? AND s.type = ? AND s.category = ?"
        " ORDER BY abs(coalesce(s.bpm, 0) - ?), s.popularity DESC, s.id LIMIT ?",
        (row["id"], row["type"], row["category"], row["bpm"] or 0, limit)).fetchall()


def categories(c):
    return c.execute("SELECT s.category AS category, count(*) AS count FROM sounds s JOIN packs p ON p.id = s.pack_id"
                     " WHERE " + PUBLISHED + " AND s.category != '' GROUP BY s.category ORDER BY s.category").fetchall()


def insert_sound(c, values):
    """values: a dict of the sounds table's columns; the text index follows."""
    columns = list(values)
    cursor = c.execute("INSERT INTO sounds (%s) VALUES (%s)" % (",".join(columns), ",".join("?" * len(columns))),
                       [values[k] for k in columns])
    return cursor.lastrowid


def index_sounds(c, pack_id=None):
    """Rebuilds the free-text rows of one pack's sounds (or of all)."""
    if pack_id is None:
        c.execute("DELETE FROM sounds_text")
        where, params = "", ()
    else:
        c.execute("DELETE FROM sounds_text WHERE rowid IN (SELECT id FROM sounds WHERE pack_id = ?)", (pack_id,))
        where, params = " WHERE s.pack_id = ?", (pack_id,)
    c.execute("INSERT INTO sounds_text (rowid, name, pack, category, labels)"
              " SELECT s.id, s.name, p.name, s.category,"
              " (SELECT group_concat(value, ' ') FROM json_each(s.labels)) FROM sounds s JOIN packs p ON p.id = s.pack_id"
              + where, params)


def add_sound_popularity(c, sound_ids):
    c.executemany("UPDATE sounds SET popularity = popularity + 1 WHERE id = ?", [(i,) for i in sound_ids])


# --- MIDI ----------------------------------------------------------------------------------------

MIDI_SELECT = "SELECT m.*, p.name AS pack_name, p.access AS pack_access FROM midi_items m JOIN packs p ON p.id = m.pack_id"


def pack_midi(c, pack_id):
    return c.execute(MIDI_SELECT + " WHERE m.pack_id = ? AND " + PUBLISHED + " ORDER BY m.folder, m.name, m.id",
                     (pack_id,)).fetchall()


def midi_item(c, midi_id):
    return c.execute(MIDI_SELECT + " WHERE m.id = ? AND " + PUBLISHED, (midi_id,)).fetchone()


# --- library, follows, feedback -------------------------------------------------------------------

def add_to_library(c, account_id, rows):
    at = now_ms()
    c.executemany("INSERT OR IGNORE INTO library (account_id, sound_id, size, at) VALUES (?, ?, ?, ?)",
                  [(account_id, row["id"], row["size"], at) for row in rows])


def library_page(c, account_id, after, limit):
    rows = c.execute("SELECT sound_id, size FROM library WHERE account_id = ? AND sound_id > ? ORDER BY sound_id LIMIT ?",
                     (account_id, after, limit + 1)).fetchall()
    return rows[:limit], len(rows) > limit


def library_categories(c, account_id, limit=5):
    return [r[0] for r in c.execute(
        "SELECT s.category FROM library l JOIN sounds s ON s.id = l.sound_id WHERE l.account_id = ? AND s.category != ''"
        " GROUP BY s.category ORDER BY count(*) DESC, s.category LIMIT ?", (account_id, limit))]


def recommended_sounds(c, account_id, categories_, limit=24):
    if not categories_:
        return []
    return c.execute(
        SOUND_SELECT + " WHERE " + PUBLISHED + " AND s.category IN (%s)" % ",".join("?" * len(categories_)) +
        " AND s.id NOT IN (SELECT sound_id FROM library WHERE account_id = ?) ORDER BY s.popularity DESC, s.id DESC LIMIT ?",
        list(categories_) + [account_id, limit]).fetchall()


def follows(c, account_id):
    return c.execute("SELECT kind, value FROM follows WHERE account_id = ? ORDER BY at, kind, value", (account_id,)).fetchall()


def set_follow(c, account_id, kind, value, on):
    if on:
        c.execute("INSERT OR IGNORE INTO follows (account_id, kind, value, at) VALUES (?, ?, ?, ?)",
                  (account_id, kind, value, now_ms()))
    else:
        c.execute("DELETE FROM follows WHERE account_id = ? AND kind = ? AND value = ?", (account_id, kind, value))


FOLLOWED_PACK = (
    "(EXISTS (SELECT 1 FROM follows f WHERE f.account_id = ? AND ("
    " (f.kind = 'pack' AND f.value = CAST(p.id AS TEXT))"
    " OR (f.kind = 'genre' AND (lower(p.genre) = lower(f.value)"
    "     OR lower(substr(p.genre, 1, length(f.value) + 1)) = lower(f.value) || ','"
    "     OR EXISTS (SELECT 1 FROM json_each(p.tags) WHERE lower(json_each.value) = lower(f.value))))"
    " OR (f.kind = 'category' AND EXISTS (SELECT 1 FROM json_each(p.categories)"
    "     WHERE json_each.value = f.value OR substr(json_each.value, 1, length(f.value) + 3) = f.value || ' / ')))))")


def followed_packs_since(c, account_id, since, limit=50):
    return c.execute(
        "SELECT p.* FROM packs p WHERE " + PUBLISHED + " AND max(p.published_at, coalesce(p.updated_at, 0)) >= ? AND "
        + FOLLOWED_PACK + " ORDER BY max(p.published_at, coalesce(p.updated_at, 0)) DESC LIMIT ?",
        (since, account_id, limit)).fetchall()


def followed_packs(c, account_id, limit=12):
    return c.execute("SELECT p.* FROM packs p WHERE " + PUBLISHED + " AND " + FOLLOWED_PACK +
                     " ORDER BY p.published_at DESC LIMIT ?", (account_id, limit)).fetchall()


def add_feedback(c, account_id, kind, message, sample_id, pack_id):
    c.execute("INSERT INTO feedback (account_id, kind, message, sample_id, pack_id, at) VALUES (?, ?, ?, ?, ?, ?)",
              (account_id, kind, message, sample_id, pack_id, now_ms()))


def feedback(c):
    return c.execute("SELECT * FROM feedback ORDER BY id").fetchall()


# --- coupons, plans, store ----------------------------------------------------------------------

def create_coupon(c, code, days, plan_name, max_uses):
    c.execute("INSERT INTO coupons (code, days, plan_name, max_uses) VALUES (?, ?, ?, ?)", (code, days, plan_name, max_uses))


def redeem_coupon(c, code, account_id):
    """(coupon row, expiry) or an error word: 'unknown', 'used', 'used_up'."""
    with Transaction(c):
        coupon = c.execute("SELECT * FROM coupons WHERE code = ?", (code,)).fetchone()
        if coupon is None:
            return "unknown"
        if c.execute("SELECT 1 FROM coupon_uses WHERE code = ? AND account_id = ?", (code, account_id)).fetchone():
            return "used"
        if coupon["uses"] >= coupon["max_uses"]:
            return "used_up"
        c.execute("INSERT INTO coupon_uses (code, account_id) VALUES (?, ?)", (code, account_id))
        c.execute("UPDATE coupons SET uses = uses + 1 WHERE code = ?", (code,))
        return coupon, extend_plan(c, account_id, coupon["plan_name"], coupon["days"])


def plans(c):
    return c.execute("SELECT * FROM plans ORDER BY duration_days, id").fetchall()


def store_info(c):
    return {row["key"]: row["value"] for row in c.execute("SELECT key, value FROM store_info")}


def announcements(c):
    return c.execute("SELECT * FROM announcements ORDER BY id").fetchall()


def banners(c):
    return c.execute("SELECT * FROM banners ORDER BY id").fetchall()


def banner(c, banner_id):
    return c.execute("SELECT * FROM banners WHERE id = ?", (banner_id,)).fetchone()


# --- navigation, sections, products ---------------------------------------------------------------

def nav_items(c):
    return c.execute("SELECT * FROM nav_items ORDER BY position").fetchall()


def section(c, section_id):
    return c.execute("SELECT * FROM sections WHERE id = ?", (section_id,)).fetchone()


def section_products(c, section_id):
    return c.execute("SELECT * FROM products WHERE section_id = ? ORDER BY created_at DESC, id DESC", (section_id,)).fetchall()


def product(c, product_id):
    return c.execute("SELECT * FROM products WHERE id = ?", (product_id,)).fetchone()


def product_files(c, product_id):
    return c.execute("SELECT * FROM product_files WHERE product_id = ? ORDER BY id", (product_id,)).fetchall()


def product_file(c, product_id, file_id):
    return c.execute("SELECT * FROM product_files WHERE product_id = ? AND id = ?", (product_id, file_id)).fetchone()


def count_product_download(c, product_id):
    c.execute("UPDATE products SET download_count = download_count + 1 WHERE id = ?", (product_id,))
