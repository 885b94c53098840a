"""The sound search: each filter of the sounds view, sorting, paging and spelling help."""

import sqlite3

import pytest

from conftest import error_of


def names(page, **params):
    return [s["name"] for s in page.ok("GET", "/v1/samples", limit=200, **params)["samples"]]


def everything(page):
    return page.ok("GET", "/v1/samples", limit=200)["samples"]


# filter -> test every answered sound must pass (and the answer is not empty)
FILTERS = [
    ({"q": "velvet"}, lambda s: "velvet" in (s["name"] + s["packName"]).lower()),
    ({"q": "tabla groove"}, lambda s: "Groove" in s["name"] and "Tabla" in s["name"]),
    ({"q": "hihat"}, lambda s: "hihat" in s["labels"]),                                    # a label
    ({"q": "percussion"}, lambda s: s["category"].startswith("Percussion")),               # a category
    ({"q": "midnight", "exclude": "kick 808"}, lambda s: "Kick" not in s["name"] and "808" not in s["name"]),
    ({"type": "loop"}, lambda s: s["type"] == "loop"),
    ({"type": "oneshot"}, lambda s: s["type"] == "oneshot"),
    ({"key": "Am"}, lambda s: s["key"] == "Am"),
    ({"key": "Bbm"}, lambda s: s["key"] == "A#m"),                                          # flats read as sharps
    ({"keys": "C,Am,F,G"}, lambda s: s["key"] in ("C", "Am", "F", "G")),
    ({"tag": "808"}, lambda s: "808" in s["labels"]),
    ({"bpmMin": "100", "bpmMax": "130"}, lambda s: s["bpm"] is not None and 100 <= s["bpm"] <= 130),
    ({"bpmMin": "150"}, lambda s: (s["bpm"] or 0) >= 150),
    ({"category": "Drums"}, lambda s: s["category"].startswith("Drums / ")),
    ({"category": "Drums / Kicks"}, lambda s: s["category"] == "Drums / Kicks"),
    ({"packId": "4"}, lambda s: s["packId"] == 4),
    ({"type": "loop", "category": "Keys", "bpmMax": "90"}, lambda s: s["type"] == "loop" and (s["bpm"] or 999) <= 90 and s["category"] == "Keys / Chords"),
]


@pytest.mark.parametrize("params, rule", FILTERS, ids=[str(p) for p, _ in FILTERS])
def test_filters(page, params, rule):
    found = page.ok("GET", "/v1/samples", limit=200, **params)["samples"]
    assert found, params
    assert all(rule(s) for s in found), [s["name"] for s in found if not rule(s)]
    # and nothing that passes is missing
    expected = [s["id"] for s in everything(page) if rule(s) and (not params.get("q") or s["id"] in {f["id"] for f in found})]
    assert sorted(s["id"] for s in found) == sorted(expected)


def test_category_prefix_is_a_whole_part(page):
    assert names(page, category="Drum") == []
    assert names(page, category="Drums / Kick") == []


@pytest.mark.parametrize("sort", ["recent", "name", "bpm", "duration", "key", "popular"])
@pytest.mark.parametrize("direction", ["asc", "desc"])
def test_sorting(page, sort, direction):
    found = page.ok("GET", "/v1/samples", limit=200, sort=sort, dir=direction)["samples"]
    field = {"recent": "id", "name": "name", "bpm": "bpm", "duration": "duration", "key": "key", "popular": None}[sort]
    if field is None:
        return
    valued = [s[field] for s in found if s[field] not in (None, "")]
    if field == "name":
        valued = [v.lower() for v in valued]
    assert valued == sorted(valued, reverse=direction == "desc")
    if field in ("bpm", "key"):  # sounds without a value come last either way
        blanks = [i for i, s in enumerate(found) if s[field] in (None, "")]
        assert blanks == list(range(len(found) - len(blanks), len(found)))


def test_paging(page):
    total = len(everything(page))
    seen, offset = [], 0
    while True:
        answer = page.ok("GET", "/v1/samples", limit=7, offset=offset)
        seen += [s["id"] for s in answer["samples"]]
        offset += 7
        if not answer["hasMore"]:
            break
    assert len(seen) == total == len(set(seen))


@pytest.mark.parametrize("query, suggestion", [("velvt chrds", "velvet chords"), ("tabal", "tabla"), ("midnigth", "midnight")])
def test_did_you_mean(page, query, suggestion):
    answer = page.ok("GET", "/v1/samples", q=query)
    assert answer["didYouMean"] == suggestion and answer["samples"]
    assert page.ok("GET", "/v1/samples", q="velvet")["didYouMean"] is None
    assert page.ok("GET", "/v1/samples", q="zzqqxx")["didYouMean"] is None


@pytest.mark.parametrize("text", [
    "'; DROP TABLE sounds; --", "\" OR 1=1 --", "kick\" OR \"", "NEAR(kick snare)", "kick*", "name:kick", "^kick",
    "kick AND NOT snare", "(((", "\"", "{name} : kick", "%", "_", "\\", "kick' UNION SELECT password_hash FROM accounts --",
])
def test_query_syntax_is_plain_text(service, page, text):
    for params in ({"q": text}, {"exclude": text}, {"tag": text}, {"category": text}):
        answer = page.get("/v1/samples", **params)
        assert answer.status_code == 200, (params, answer.text)
        assert isinstance(answer.json()["samples"], list)
    database = sqlite3.connect(service.data + "/catalogue.sqlite3")
    assert database.execute("SELECT count(*) FROM sounds").fetchone()[0] == 35  # nothing was dropped
    assert database.execute("SELECT count(*) FROM accounts").fetchone()[0] >= 1


def test_search_refusals(page):
    for params in ({"bpmMin": "abc"}, {"bpmMax": "1000"}, {"bpmMin": "0"}, {"key": "H"}, {"keys": "C,Q"},
                   {"sort": "password_hash"}, {"dir": "sideways"}, {"type": "drum"}, {"limit": "0"}, {"limit": "201"},
                   {"offset": "-1"}, {"packId": "abc"}, {"q": "x" * 201}):
        assert error_of(page.get("/v1/samples", **params)) == (400, "bad_request"), params
