// Home's sections (cache first, then the server's, stored back), how each section is drawn, the pack
// lists' pages, the browse entries and the covers' fallback.
import { afterAll, beforeAll, describe, expect, test, vi } from "vitest";
import { BackendClient } from "../../src/api/client";
import { buildHomeSections } from "../../src/api/home";
import { buildPack } from "../../src/api/records";
import { putCachedHome, readCachedHome, type CacheIo } from "../../src/stored/pageCache";
import { loadHome } from "../../src/views/home/homeLoad";
import { bannerTarget, sectionLook, sectionTitles } from "../../src/views/home/homeSections";
import { browseEntries, hasDetailPanel, isCurrentEntry, searchPlaceholder } from "../../src/views/layout/browseEntries";
import { isNewerVersion } from "../../src/views/layout/versions";
import { coverGradient, coverInitials, nameHash } from "../../src/views/packs/coverFallback";
import { emptyPackList, packListQuery, packListReducer, wantsMore } from "../../src/views/packs/packPaging";
import type { HomeSection, NavItem, View } from "../../src/types";
import { startAnsweringServer, type AnsweringServer } from "../support/answeringServer";

const raw = (id: string, packs: object[]) => ({ id, kind: "packs", title: id, subtitle: "", packs });
const serverSections = [raw("new", [{ id: 1, name: "Aurora" }]), raw("popular", [{ id: 2, name: "Zen" }])];
const cachedSections = buildHomeSections([raw("featured", [{ id: 3, name: "Old" }])], "");

let server: AnsweringServer;
beforeAll(async () => {
  server = await startAnsweringServer();
});
afterAll(() => server.close());

function memoryCache(initial: string | null, hold?: Promise<void>) {
  const stored: string[] = [];
  const io: CacheIo = {
    get: async () => {
      await hold;
      return initial;
    },
    put: async (_key, value) => {
      stored.push(value);
      return true;
    },
  };
  return { io, stored };
}

describe("home", () => {
  test.each([
    ["nothing cached: the server's sections, stored", null, 200, [["new", "popular"]], null, true],
    ["cached: shown first, then the server's", cachedSections, 200, [["featured"], ["new", "popular"]], null, true],
    ["cached and the server fails: the cache stays, the failure is told", cachedSections, 503, [["featured"]], "Down", false],
    ["nothing cached and the server fails", null, 503, [], "Down", false],
  ] as const)("%s", async (_name, cached, status, shownIds, failure, stored) => {
    server.answers.set("GET /v1/home", status === 200 ? { status, body: { sections: serverSections } } : { status, body: { error: { code: "down", message: "Down" } } });
    const cache = memoryCache(cached === null ? null : JSON.stringify(cached));
    const client = new BackendClient(server.base);
    const shown: string[][] = [];
    let failed: string | null = null;
    await loadHome(
      { readCachedHome: () => readCachedHome(cache.io, server.base), home: () => client.home(), putCachedHome: (s) => putCachedHome(s, cache.io) },
      { shown: () => shown.length > 0, show: (s) => shown.push(s.map((x) => x.id)), failed: (m) => (failed = m), current: () => true }
    );
    await vi.waitFor(() => expect(cache.stored.length).toBe(stored ? 1 : 0));
    expect(shown).toEqual(shownIds);
    expect(failed).toBe(failure);
    if (stored) expect(JSON.parse(cache.stored[0]!).map((s: HomeSection) => s.id)).toEqual(["new", "popular"]);
  });

  test("a cache slower than the server is not shown over the fresh sections", async () => {
    server.answers.set("GET /v1/home", { status: 200, body: { sections: serverSections } });
    let release = () => {};
    const cache = memoryCache(JSON.stringify(cachedSections), new Promise<void>((r) => (release = r)));
    const client = new BackendClient(server.base);
    const shown: string[][] = [];
    await loadHome(
      { readCachedHome: () => readCachedHome(cache.io, server.base), home: () => client.home(), putCachedHome: (s) => putCachedHome(s, cache.io) },
      { shown: () => shown.length > 0, show: (s) => shown.push(s.map((x) => x.id)), failed: () => {}, current: () => true }
    );
    release();
    await new Promise((r) => setTimeout(r, 0));
    expect(shown).toEqual([["new", "popular"]]);
  });

  const section = (id: string, kind: "packs" | "banner" = "packs"): HomeSection => ({ id, kind, title: "", subtitle: "", packs: [], linkPack: null });
  test.each([
    ["featured", "packs", "large"],
    ["popular", "packs", "ranking"],
    ["western", "packs", "tiles"],
    ["indian", "packs", "tiles"],
    ["new", "packs", "cards"],
    ["custom-4", "packs", "cards"],
    ["banner-1", "banner", "banner"],
  ] as const)("%s (%s) is drawn as %s", (id, kind, look) => {
    expect(sectionLook(section(id, kind))).toBe(look);
  });

  test.each([
    [{ linkPack: 2, linkUrl: "https://velmoranth.invalid/x" }, { pack: 2 }],
    [{ linkPack: null, linkUrl: "https://velmoranth.invalid/x" }, { url: "https://velmoranth.invalid/x" }],
    [{ linkPack: null }, null],
  ])("a banner with %j opens %j", (fields, target) => {
    expect(bannerTarget({ ...section("banner-1", "banner"), ...fields })).toEqual(target);
  });

  test("the section pages' titles", () => {
    expect(Object.entries(sectionTitles).map(([id, t]) => `${id}: ${t.title} / ${t.subtitle}`)).toEqual([
      "featured: Featured / Hand-picked packs",
      "new: New releases / The latest packs",
      "popular: Most popular / What everyone is using",
      "western: Western packs / Trap, hip hop, pop, EDM and more",
      "indian: Indian packs / Bollywood, Punjabi, classical and more",
    ]);
  });
});

describe("pack lists", () => {
  test.each([
    ["packs with a query", { kind: "packs" }, " trap ", 0, { q: "trap", offset: 0, limit: 60 }],
    ["packs without one (home)", { kind: "packs" }, "  ", 0, null],
    ["a section's second page", { kind: "section", id: "western" }, "", 60, { q: "", section: "western", offset: 60, limit: 60 }],
    ["MIDI packs", { kind: "midiPacks" }, "keys", 0, { q: "keys", midi: true, offset: 0, limit: 60 }],
    ["the sounds view has none", { kind: "sounds" }, "", 0, null],
  ] as [string, View, string, number, object | null][])("%s", (_name, view, query, offset, expected) => {
    expect(packListQuery(view, query, offset)).toEqual(expected);
  });

  test("pages through the real client while hasMore, without listing a pack twice", async () => {
    const page = (from: number, count: number) => Array.from({ length: count }, (_, i) => ({ id: from + i, name: `P${from + i}` }));
    server.answers.set("GET /v1/packs?section=new&offset=0&limit=60", { status: 200, body: { packs: page(1, 60), hasMore: true } });
    server.answers.set("GET /v1/packs?section=new&offset=60&limit=60", { status: 200, body: { packs: page(60, 30), hasMore: false } });
    const client = new BackendClient(server.base);
    let state = emptyPackList();
    const asked: number[] = [];
    while (wantsMore(state)) {
      const query = packListQuery({ kind: "section", id: "new" }, "", state.packs.length)!;
      asked.push(query.offset!);
      state = packListReducer(state, { type: "request" });
      expect(wantsMore(state)).toBe(false);
      state = packListReducer(state, { type: "answer", answer: await client.packs(query) });
    }
    expect(asked).toEqual([0, 60]);
    expect(state.packs.length).toBe(89);
    expect(new Set(state.packs.map((p) => p.id)).size).toBe(89);
  });

  test("a failed page stops the paging until Try again", () => {
    let state = packListReducer(packListReducer(emptyPackList(), { type: "request" }), { type: "failed", message: "Down" });
    expect([wantsMore(state), state.error]).toEqual([false, "Down"]);
    state = packListReducer(state, { type: "retry" });
    expect([wantsMore(state), state.error]).toEqual([true, null]);
  });
});

describe("the sidebar's browse entries", () => {
  test("the defaults without the server's items", () => {
    expect(browseEntries(null).map((e) => e.label)).toEqual(["Packs", "Western packs", "Indian packs", "MIDI packs", "All Sounds", "Loops", "One-shots"]);
  });

  test.each([
    ["packs", 0, { kind: "packs" }, "all"],
    ["western", 0, { kind: "section", id: "western" }, "all"],
    ["midi", 0, { kind: "midiPacks" }, "all"],
    ["loops", 0, { kind: "sounds" }, "loop"],
    ["oneshots", 0, { kind: "sounds" }, "oneshot"],
    ["plugins", 1, { kind: "store", sectionId: 1 }, "all"],
  ] as const)("the server's %s item opens its view", (key, sectionId, view, type) => {
    const [opened] = browseEntries([{ key, label: key, icon: "", sectionId }]);
    expect([opened!.entry.view, opened!.entry.filters.type]).toEqual([view, type]);
  });

  test("an unknown item without a section is left out", () => {
    const items: NavItem[] = [{ key: "radio", label: "Radio", icon: "", sectionId: 0 }, { key: "packs", label: "Packs", icon: "", sectionId: 0 }];
    expect(browseEntries(items).map((e) => e.key)).toEqual(["packs"]);
  });

  test("Loops and One-shots are told apart although both open the sounds view", () => {
    const [loops, oneshots] = browseEntries([{ key: "loops", label: "", icon: "", sectionId: 0 }, { key: "oneshots", label: "", icon: "", sectionId: 0 }]);
    expect([isCurrentEntry(loops!.entry, loops!.entry), isCurrentEntry(oneshots!.entry, loops!.entry)]).toEqual([true, false]);
  });

  test.each([
    [{ kind: "packs" }, "Search packs", false],
    [{ kind: "section", id: "new" }, "Search packs", false],
    [{ kind: "midiPacks" }, "Search MIDI", true],
    [{ kind: "store", sectionId: 1 }, "Search products", false],
    [{ kind: "product", productId: 1, sectionId: 1 }, "Search products", false],
    [{ kind: "instrument" }, "Search sounds", false],
    [{ kind: "sounds" }, "Search sounds", true],
    [{ kind: "pack", packId: 1 }, "Search sounds", true],
  ] as [View, string, boolean][])("%j: %s, detail panel %s", (view, placeholder, detail) => {
    expect([searchPlaceholder(view), hasDetailPanel(view)]).toEqual([placeholder, detail]);
  });
});

describe("covers and versions", () => {
  test.each([
    ["Midnight Trap", "MT"],
    ["  lo-fi   keys vol 2 ", "LK"],
    ["Zen", "Z"],
    ["ésprit noir", "ÉN"],
    ["", ""],
  ])("%j has the initials %j", (name, initials) => {
    expect(coverInitials(name)).toBe(initials);
  });

  test("the gradient depends on the name only", () => {
    expect(coverGradient("Midnight Trap")).toBe(coverGradient("Midnight Trap"));
    expect(coverGradient("Midnight Trap")).not.toBe(coverGradient("Midnight Trip"));
    expect(nameHash("a")).toBe(0xe40c292c);
    expect(buildPack({ id: 1, name: "x" })!.hasCover).toBe(false);
  });

  test.each([
    ["0.5.0", "0.4.9", true],
    ["1.10", "1.9", true],
    ["1.9", "1.10", false],
    ["1.0", "1.0.0", false],
    ["1.0.1", "1.0", true],
    ["", "1.0", false],
    ["beta", "1.0", false],
  ])("%s is newer than %s: %s", (latest, current, newer) => {
    expect(isNewerVersion(latest, current)).toBe(newer);
  });
});
