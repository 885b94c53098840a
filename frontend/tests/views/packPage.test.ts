// The pack page: its answer (cache first, then the server's, stored back), the header's badges and
// buttons, the MIDI-only redirect, folders and categories with the list they show, follows and the demo.
import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { afterAll, beforeAll, describe, expect, test, vi } from "vitest";
import { BackendClient } from "../../src/api/client";
import { buildPack } from "../../src/api/records";
import { defaultSort } from "../../src/browse/history";
import { putCachedPack, readCachedPack, type CacheIo } from "../../src/stored/pageCache";
import { repairFilters } from "../../src/stored/windowPlace";
import type { Pack, PackPage, Sound, View } from "../../src/types";
import { DemoPlayer, noDemoText, type DemoAudio } from "../../src/views/pack/demoPlayer";
import { followingText, toggleFollow, unfollowedText } from "../../src/views/pack/follows";
import { ArrangementSwitch, CategoryTabs, FolderTree } from "../../src/views/pack/PackBrowser";
import PackHeader, { type PackHeaderProps } from "../../src/views/pack/PackHeader";
import { categoryRows } from "../../src/views/pack/packSounds";
import { packBadges, packLine, soundCounts, withFollow } from "../../src/views/pack/packHeader";
import { loadPack } from "../../src/views/pack/packLoad";
import { packRedirect } from "../../src/views/pack/packRedirect";
import { folderChoice, packArrangement, packList, packListEmptyText } from "../../src/views/pack/packSounds";
import { pauseDemo, registerDemo } from "../../src/views/preview/demoGate";
import { ViewStore } from "../../src/views/state/ViewStore";
import { ViewContext, type ViewServices } from "../../src/views/ViewContext";
import { storedSound } from "../stored/fixtures";
import { startAnsweringServer, type AnsweringServer } from "../support/answeringServer";
import { servicesWithoutBackend } from "../../src/views/servicesWithoutBackend";

const me = { announcements: [], app: { latest: "", updateUrl: "" }, email: "ana@example.com", name: "Ana", watermark: false, plan: { active: true, name: "Pro", expiresAt: null } };
const day = 86_400_000;
const now = 1_800_000_000_000;

function pack(extra: Record<string, unknown> = {}): Pack {
  const built = buildPack({ id: 12, name: "Midnight Trap Drums", genre: "Trap, Hip Hop", sampleCount: 12, loopCount: 3, oneShotCount: 9, description: "Hard drums.", ...extra });
  if (built === null) throw new Error("not a pack");
  return built;
}

const rawPage = (id: number, name: string) => ({ pack: { id, name, sampleCount: 1 }, samples: [{ id: "5", packId: id, name: "Kick", folder: "One-shots" }] });

let server: AnsweringServer;
beforeAll(async () => {
  server = await startAnsweringServer();
});
afterAll(() => server.close());

function memoryCache(initial: string | null) {
  const stored: [string, string][] = [];
  const io: CacheIo = {
    get: async () => initial,
    put: async (key, value) => {
      stored.push([key, value]);
      return true;
    },
  };
  return { io, stored };
}

describe("the pack's answer", () => {
  test.each([
    ["nothing cached: the server's, stored", null, 200, [["server", "Fresh"]], null, true],
    ["cached: shown first, then the server's, stored", rawPage(12, "Kept"), 200, [["cache", "Kept"], ["server", "Fresh"]], null, true],
    ["cached and the server fails: the cache stays, the failure goes to the banner", rawPage(12, "Kept"), 503, [["cache", "Kept"]], ["Down", true], false],
    ["nothing cached and the server fails: the message with Try again", null, 503, [], ["Down", false], false],
    ["a cached answer of another pack is a miss", rawPage(13, "Other"), 503, [], ["Down", false], false],
  ] as const)("%s", async (_name, cached, status, shown, failure, stored) => {
    server.answers.set("GET /v1/packs/12", status === 200 ? { status, body: rawPage(12, "Fresh") } : { status, body: { error: { code: "down", message: "Down" } } });
    const cache = memoryCache(cached === null ? null : JSON.stringify(cached));
    const client = new BackendClient(server.base);
    const seen: [string, string][] = [];
    let failed: [string, boolean] | null = null;
    await loadPack(
      12,
      { readCachedPack: (id) => readCachedPack(id, cache.io), pack: (id) => client.pack(id), putCachedPack: (id, page) => putCachedPack(id, page, cache.io) },
      { show: (page, from) => seen.push([from, page.pack.name]), failed: (message, wasShown) => (failed = [message, wasShown]), current: () => true }
    );
    await vi.waitFor(() => expect(cache.stored.length).toBe(stored ? 1 : 0));
    expect(seen).toEqual(shown);
    expect(failed).toEqual(failure);
    if (stored) {
      expect(cache.stored[0]![0]).toBe("pack:12");
      expect((JSON.parse(cache.stored[0]![1]) as PackPage).pack.name).toBe("Fresh");
    }
  });

  test("a page that moved on gets nothing late", async () => {
    server.answers.set("GET /v1/packs/12", { status: 200, body: rawPage(12, "Fresh") });
    const client = new BackendClient(server.base);
    const cache = memoryCache(JSON.stringify(rawPage(12, "Kept")));
    const show = vi.fn();
    await loadPack(12, { readCachedPack: (id) => readCachedPack(id, cache.io), pack: (id) => client.pack(id), putCachedPack: () => undefined }, { show, failed: show, current: () => false });
    expect(show).not.toHaveBeenCalled();
  });
});

describe("the header", () => {
  test.each([
    ["free, published long ago", { access: "free", publishedAt: now - 90 * day, updatedAt: null }, ["Free"]],
    ["early access until tomorrow", { access: "early", earlyUntil: now + day }, ["Early access"]],
    ["early access that ended a second ago", { access: "early", earlyUntil: now - 1000 }, []],
    ["updated two days ago", { publishedAt: now - 90 * day, updatedAt: now - 2 * day }, ["Updated"]],
    ["updated 31 days ago", { publishedAt: now - 90 * day, updatedAt: now - 31 * day }, []],
    ["free, early and updated", { access: "free", earlyUntil: now + 1, publishedAt: now - 9 * day, updatedAt: now - day }, ["Free", "Early access", "Updated"]],
  ])("badges: %s", (_name, extra, badges) => {
    expect(packBadges(pack(extra), now)).toEqual(badges);
  });

  test.each([
    [{ genre: "Trap, Hip Hop" }, "Pack · Trap, Hip Hop", "12 sounds · 3 loops · 9 one-shots"],
    [{ genre: "", sampleCount: 1, loopCount: 1, oneShotCount: 0 }, "Pack", "1 sound · 1 loop"],
    [{ sampleCount: 0, loopCount: 0, oneShotCount: 0 }, "Pack · Trap, Hip Hop", "0 sounds"],
  ])("line and counts %#", (extra, line, counts) => {
    expect([packLine(pack(extra)), soundCounts(pack(extra))]).toEqual([line, counts]);
  });

  const services = (): ViewServices => servicesWithoutBackend(new ViewStore(me, null, () => {}), { coverUrl: (id) => `https://covers.invalid/${id}` });
  const header = (props: Partial<PackHeaderProps>, extra: Record<string, unknown> = {}) =>
    renderToStaticMarkup(
      createElement(ViewContext.Provider, { value: services() },
        createElement(PackHeader, {
          pack: pack({ access: "free", earlyUntil: now + day, midiCount: 4, hasCover: true, ...extra }), now, demo: "idle", packFollowed: false, genreFollowed: false,
          onDemo: () => {}, onMidi: () => {}, onFollow: () => {}, onGenreFollow: () => {}, onReport: () => {}, ...props,
        })));
  const texts = (html: string) => html.split(/<[^>]+>/).map((t) => t.replaceAll("&#x27;", "'").replaceAll("&amp;", "&").trim()).filter((t) => t !== "");

  test.each([
    ["idle, not followed", {}, {}, ["Pack · Trap, Hip Hop", "Midnight Trap Drums", "12 sounds · 3 loops · 9 one-shots", "Free", "Early access", "Hard drums.", "▶ Play demo", "4 MIDI", "☆ Follow pack", "☆ Trap", "Report"]],
    ["playing, both followed", { demo: "playing", packFollowed: true, genreFollowed: true }, {}, ["Pack · Trap, Hip Hop", "Midnight Trap Drums", "12 sounds · 3 loops · 9 one-shots", "Free", "Early access", "Hard drums.", "■ Stop demo", "4 MIDI", "★ Following", "★ Trap", "Report"]],
    ["loading the demo, no MIDI, no genre", { demo: "loading" }, { midiCount: 0, genre: "", access: "premium", earlyUntil: 0, description: "" }, ["Pack", "Midnight Trap Drums", "12 sounds · 3 loops · 9 one-shots", "■ Stop demo", "☆ Follow pack", "Report"]],
  ] as const)("markup: %s", (_name, props, given, shown) => {
    const extra: Record<string, unknown> = given;
    const html = header(props, extra);
    expect(texts(html)).toEqual(shown);
    for (const hook of ['data-role="pack-demo"', 'data-role="pack-follow"', 'data-role="pack-report"']) expect(html).toContain(hook);
    expect(html.includes('data-role="pack-midi"')).toBe(extra.midiCount !== 0);
    expect(html.includes('data-role="genre-follow"')).toBe(extra.genre !== "");
  });

  test("the cover, or its gradient and initials", () => {
    expect(header({})).toContain('src="https://covers.invalid/12"');
    const fallback = header({}, { hasCover: false });
    expect(fallback).toContain("linear-gradient(");
    expect(texts(fallback)).toContain("MT");
  });
});

describe("a pack that holds only MIDI files", () => {
  const view: View = { kind: "pack", packId: 12 };
  test.each([
    ["no sounds, MIDI files: its MIDI page", { sampleCount: 0, midiCount: 3 }, { kind: "midiPack", packId: 12 }],
    ["sounds and MIDI files: the pack page", { sampleCount: 4, midiCount: 3 }, null],
    ["nothing at all: the pack page (its empty text)", { sampleCount: 0, midiCount: 0 }, null],
    ["another pack's record: the pack page", { id: 13, sampleCount: 0, midiCount: 3 }, null],
  ])("%s", (_name, extra, target) => {
    expect(packRedirect(view, pack(extra))).toEqual(target);
  });

  test("the redirect takes the current entry's place: back leads where the user came from", () => {
    const store = new ViewStore(me, null, () => {});
    store.dispatch({ type: "open", entry: { view, filters: repairFilters(undefined) } });
    store.dispatch({ type: "entryView", view: { kind: "midiPack", packId: 12 } });
    const { entries, index } = store.snapshot().history;
    expect(entries.map((e) => e.view)).toEqual([{ kind: "packs" }, { kind: "midiPack", packId: 12 }]);
    expect(index).toBe(1);
  });
});

describe("folders and categories", () => {
  // The demo catalogue's drum pack, as its seed lays it out.
  const drums: Sound[] = [
    ["1", "Midnight Trap Drums 140", "Drums / Full Loops", "Loops", true, 140],
    ["2", "Midnight Boombap Drums 90", "Drums / Full Loops", "Loops", true, 90],
    ["3", "Midnight Kick 01", "Drums / Kicks", "One-shots/Kicks", false, null],
    ["4", "Midnight Kick 02", "Drums / Kicks", "One-shots\\Kicks", false, null],
    ["5", "Midnight Clap 01", "Drums / Claps", "One-shots/Claps", false, null],
    ["6", "Midnight Hat 01", "Drums / Hi-hats", "/One-shots//Hats/", false, null],
    ["7", "Midnight 808 F#m", "Bass / 808", "One-shots/808s", false, null],
    ["8", "Midnight Riser", "FX", "One-shots", false, null],
  ].map(([id, name, category, folder, loop, bpm]) => storedSound(id as string, { name, category, folder, loop, bpm, key: null, labels: [] }));
  const flat = drums.map((s) => ({ ...s, folder: "" }));
  const ids = (sounds: Sound[]) => sounds.map((s) => s.id);
  const filters = repairFilters(undefined);

  test.each([
    ["with folders, stored folders", drums, "folders", "folders", true],
    ["with folders, stored categories", drums, "categories", "categories", true],
    ["without folders there is no switch", flat, "folders", "categories", false],
  ] as const)("%s", (_name, sounds, stored, arrangement, switchable) => {
    expect(packArrangement(sounds, stored)).toEqual({ arrangement, switchable });
  });

  test.each([
    // entry folder, query, include sub-folders → the folder shown, whether the switch is offered, the list
    ["the page opens at the pack (two folders at the top)", undefined, "", false, "", false, ["1", "2", "3", "4", "5", "6", "7", "8"]],
    ["a folder with sounds only below lists everything below", "One-shots/Kicks", "", false, "One-shots/Kicks", false, ["3", "4"]],
    ["a folder with own sounds and sub-folders lists its own", "One-shots", "", false, "One-shots", true, ["8"]],
    ["… and everything below with Include sub-folders", "One-shots", "", true, "One-shots", true, ["3", "4", "5", "6", "7", "8"]],
    ["… and everything below while a query is typed", "One-shots", "midnight", false, "One-shots", false, ["3", "4", "5", "6", "7", "8"]],
    ["the query still filters", "One-shots", "kick", false, "One-shots", false, ["3", "4"]],
    ["a folder that no longer exists falls back to the opening folder", "Gone/Away", "", false, "", false, ["1", "2", "3", "4", "5", "6", "7", "8"]],
  ] as const)("%s", (_name, entryFolder, query, include, path, offers, listed) => {
    const choice = folderChoice(drums, entryFolder, query);
    expect([choice.path, choice.offersSubfolders]).toEqual([path, offers]);
    const list = packList(drums, { arrangement: "folders", folder: choice.path, includeSubfolders: include, category: "" }, query, filters, defaultSort());
    expect(ids(list)).toEqual(listed);
  });

  test("the tree in natural order, slashes of both kinds and empty parts read alike", () => {
    const { tree } = folderChoice(drums, undefined, "");
    const names = (node: typeof tree): unknown => node.children.map((c) => (c.children.length ? [c.name, c.total, names(c)] : [c.name, c.total]));
    expect(names(tree)).toEqual([["Loops", 2], ["One-shots", 6, [["808s", 1], ["Claps", 1], ["Hats", 1], ["Kicks", 2]]]]);
  });

  test("a pack inside one folder opens in it", () => {
    const nested = drums.map((s) => ({ ...s, folder: `Midnight/${s.folder}` }));
    expect(folderChoice(nested, undefined, "").path).toBe("Midnight");
  });

  test.each([
    ["every category", "", ["1", "2", "3", "4", "5", "6", "7", "8"]],
    ["a first-level category lists everything below", "Drums", ["1", "2", "3", "4", "5", "6"]],
    ["a second-level category", "Drums / Kicks", ["3", "4"]],
  ])("categories: %s", (_name, category, listed) => {
    expect(ids(packList(drums, { arrangement: "categories", folder: "", includeSubfolders: false, category }, "", filters, defaultSort()))).toEqual(listed);
  });

  test("the tree's markup: the open folder's path is unfolded and marked", () => {
    const { tree } = folderChoice(drums, "One-shots/Kicks", "");
    const html = renderToStaticMarkup(createElement(FolderTree, { tree, open: "One-shots/Kicks", choose: () => {} }));
    const paths = [...html.matchAll(/data-role="folder" data-path="([^"]*)"( aria-current="true")?/g)].map((m) => [m[1], m[2] !== undefined]);
    expect(paths).toEqual([["", false], ["Loops", false], ["One-shots", false], ["One-shots/808s", false], ["One-shots/Claps", false], ["One-shots/Hats", false], ["One-shots/Kicks", true]]);
    expect(html).toContain('data-role="folder-tree"');
  });

  test("the tabs' markup: a row per level, counts, the chosen path selected", () => {
    const html = renderToStaticMarkup(createElement(CategoryTabs, { levels: categoryRows(drums, "Drums / Kicks"), chosen: "Drums / Kicks", total: drums.length, choose: () => {} }));
    const tabs = [...html.matchAll(/data-path="([^"]*)" aria-selected="(true|false)">([^<]*)<span class="count">(\d+)/g)].map((m) => [m[1], m[2], m[3]!.trim(), Number(m[4])]);
    expect(tabs).toEqual([
      ["", "false", "All", 8], ["Bass", "false", "Bass", 1], ["Drums", "true", "Drums", 6], ["FX", "false", "FX", 1],
      ["Drums", "false", "All", 6], ["Drums / Claps", "false", "Claps", 1], ["Drums / Full Loops", "false", "Full Loops", 2], ["Drums / Hi-hats", "false", "Hi-hats", 1], ["Drums / Kicks", "true", "Kicks", 2],
    ]);
  });

  test("the switch's markup", () => {
    const html = renderToStaticMarkup(createElement(ArrangementSwitch, { arrangement: "categories", choose: () => {} }));
    expect(html).toContain('data-role="pack-view-switch"');
    expect([...html.matchAll(/aria-pressed="(true|false)">([^<]+)</g)].map((m) => [m[2], m[1]])).toEqual([["Folders", "false"], ["Categories", "true"]]);
  });

  test("the entry's filters and the sort apply to the folder's list", () => {
    const loops = { ...filters, type: "loop" as const, bpmMin: "100" };
    expect(ids(packList(drums, { arrangement: "folders", folder: "", includeSubfolders: false, category: "" }, "", loops, defaultSort()))).toEqual(["1"]);
    const byName = packList(drums, { arrangement: "folders", folder: "Loops", includeSubfolders: false, category: "" }, "", filters, { field: "name", ascending: true });
    expect(ids(byName)).toEqual(["2", "1"]);
  });

  test("an empty list says whether the pack has no sounds or the filters hide them", () => {
    const oneshots = { ...filters, type: "oneshot" as const };
    const hidden = packList(drums, { arrangement: "folders", folder: "Loops", includeSubfolders: false, category: "" }, "", oneshots, defaultSort());
    expect(hidden).toEqual([]);
    expect(packListEmptyText(drums)).toBe("No sounds match these filters.");
    expect(packListEmptyText([])).toBe("No sounds here yet.");
  });
});

describe("follows", () => {
  test("toggling shows at once and tells the server; the notifications are reloaded", async () => {
    server.answers.set("POST /v1/follows", { status: 200, body: { ok: true } });
    server.answers.set(`GET /v1/notifications?since=${now - 1_209_600_000}`, { status: 200, body: { notifications: [{ reason: "new", at: now, pack: { id: 12, name: "Midnight Trap Drums" } }] } });
    const client = new BackendClient(server.base);
    const store = new ViewStore(me, null, () => {});
    const deps = { setFollow: client.setFollow.bind(client), follows: client.follows.bind(client), notifications: client.notifications.bind(client), now: () => now };
    server.seen.length = 0;
    await toggleFollow(deps, store, { kind: "pack", value: "12" });
    expect(store.snapshot().follows).toEqual([{ kind: "pack", value: "12" }]);
    expect(store.snapshot().toast?.text).toBe(followingText);
    expect(store.snapshot().notifications.map((n) => n.pack.id)).toEqual([12]);
    await toggleFollow(deps, store, { kind: "pack", value: "12" });
    expect(store.snapshot().follows).toEqual([]);
    expect(store.snapshot().toast?.text).toBe(unfollowedText);
    expect(server.seen.filter((r) => r.method === "POST").map((r) => r.body)).toEqual([
      { kind: "pack", value: "12", on: true },
      { kind: "pack", value: "12", on: false },
    ]);
  });

  test("a refusal shows its message and puts back the server's follows", async () => {
    server.answers.set("POST /v1/follows", { status: 400, body: { error: { code: "bad_request", message: "Nothing to follow." } } });
    server.answers.set("GET /v1/follows", { status: 200, body: { follows: [{ kind: "genre", value: "Trap" }] } });
    const client = new BackendClient(server.base);
    const store = new ViewStore(me, null, () => {});
    await toggleFollow({ setFollow: client.setFollow.bind(client), follows: client.follows.bind(client), notifications: client.notifications.bind(client), now: () => now }, store, { kind: "genre", value: "Lo-fi" });
    expect(store.snapshot().error).toBe("Nothing to follow.");
    expect(store.snapshot().follows).toEqual([{ kind: "genre", value: "Trap" }]);
  });

  test.each([
    [[], { kind: "genre", value: "Trap" }, true, [{ kind: "genre", value: "Trap" }]],
    [[{ kind: "genre", value: "Trap" }], { kind: "genre", value: "Trap" }, true, [{ kind: "genre", value: "Trap" }]],
    [[{ kind: "genre", value: "12" }, { kind: "pack", value: "12" }], { kind: "pack", value: "12" }, false, [{ kind: "genre", value: "12" }]],
  ] as const)("withFollow %#", (follows, follow, on, after) => {
    expect(withFollow(follows, follow, on)).toEqual(after);
  });
});

describe("the demo", () => {
  function audioLog() {
    const log: string[] = [];
    let ended: () => void = () => {};
    const make = (url: string): DemoAudio => ({
      play: async () => void log.push(`play ${url}`),
      pause: () => log.push("pause"),
      onEnded: (handler) => (ended = handler),
    });
    return { log, make, end: () => ended() };
  }

  function player(audio: ReturnType<typeof audioLog>, client: BackendClient) {
    const states: string[] = [];
    const errors: string[] = [];
    const made = new DemoPlayer(12, {
      demoUrl: (id) => client.demoUrl(id),
      stopPreview: () => audio.log.push("stop preview"),
      makeAudio: audio.make,
      register: registerDemo,
      onChange: (s) => states.push(s),
      onError: (m) => errors.push(m),
    });
    return { made, states, errors };
  }

  test("plays the link after stopping the preview; a second click, its end or a preview stop it", async () => {
    server.answers.set("GET /v1/packs/12/demo", { status: 200, body: { url: "https://objects.invalid/demo.mp3" } });
    const audio = audioLog();
    const { made, states } = player(audio, new BackendClient(server.base));
    made.toggle();
    await vi.waitFor(() => expect(made.current()).toBe("playing"));
    expect(audio.log).toEqual(["stop preview", "play https://objects.invalid/demo.mp3"]);
    made.toggle();
    expect(made.current()).toBe("idle");
    made.toggle();
    await vi.waitFor(() => expect(made.current()).toBe("playing"));
    pauseDemo();
    expect(made.current()).toBe("idle");
    made.toggle();
    await vi.waitFor(() => expect(made.current()).toBe("playing"));
    audio.end();
    expect(made.current()).toBe("idle");
    expect(states).toEqual(["loading", "playing", "idle", "loading", "playing", "idle", "loading", "playing", "idle"]);
    made.dispose();
    made.toggle();
    await vi.waitFor(() => expect(made.current()).toBe("playing"));
    pauseDemo();
    // Unregistered: a preview no longer reaches it.
    expect(made.current()).toBe("playing");
    made.stop();
  });

  test.each([
    ["a pack without a demo", { status: 200, body: { url: "" } }, noDemoText],
    ["a failing request", { status: 404, body: { error: { code: "not_found", message: "Pack not found" } } }, "Pack not found"],
  ])("%s: the message, nothing plays", async (_name, answer, message) => {
    server.answers.set("GET /v1/packs/12/demo", answer);
    const audio = audioLog();
    const { made, errors } = player(audio, new BackendClient(server.base));
    made.toggle();
    await vi.waitFor(() => expect(errors).toEqual([message]));
    expect(made.current()).toBe("idle");
    expect(audio.log).toEqual(["stop preview"]);
    made.dispose();
  });

  test("stopped while the link is on its way: nothing plays", async () => {
    let release: (url: string) => void = () => {};
    const link = new Promise<string>((r) => (release = r));
    const audio = audioLog();
    const made = new DemoPlayer(12, { demoUrl: () => link, stopPreview: () => audio.log.push("stop preview"), makeAudio: audio.make, register: registerDemo, onChange: () => {}, onError: () => {} });
    made.toggle();
    made.toggle();
    release("https://objects.invalid/late.mp3");
    await link;
    await Promise.resolve();
    expect(audio.log).toEqual(["stop preview"]);
    expect(made.current()).toBe("idle");
    made.dispose();
  });
});
