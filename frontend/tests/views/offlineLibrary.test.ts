// The offline library: the saved account's library entries the program still has, searched and
// sorted as local lists, played, sought and dragged through the real page-side bridge.
import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { afterAll, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import * as native from "../../src/native/wrapper";
import { writeUserDataFile, defaultUserData } from "../../src/stored/userData";
import type { Sound } from "../../src/types";
import { loadOfflineLibrary, offlineActions, offlineEmpty, offlineList, offlineEmptyText, offlineNoMatchText } from "../../src/views/offline/offlineLibrary";
import OfflineLibrary from "../../src/views/offline/OfflineLibrary";
import { ViewStore } from "../../src/views/state/ViewStore";
import { OfflineScreen } from "../../src/shell/Screens";
import { storedSound } from "../stored/fixtures";
import { startLocalDataProgram, type LocalDataProgram } from "../support/localDataProgram";
import { startStandInProgram, type StandInProgram } from "../support/standInProgram";

const nobody = { announcements: [], app: { latest: "", updateUrl: "" }, email: "", name: "", watermark: false, plan: { active: false, name: null, expiresAt: null } };
const io = { loadUserData: native.loadUserData, getDownloads: native.getDownloads };
const natives = { play: (id: string) => native.play(id), seek: (id: string, f: number) => native.seek(id, f), stop: native.stop, startDrag: native.startDrag };

let local: LocalDataProgram;
let program: StandInProgram;
let downloads: unknown = [];
let playAnswer = "playing";

beforeAll(async () => {
  local = await startLocalDataProgram();
  // The program's other natives, answered by the same stand-in; the user data is served over HTTP above.
  program = startStandInProgram(["getDownloads", "play", "seek", "stop", "startDrag"], (name) => {
    if (name === "getDownloads") return downloads;
    if (name === "play" || name === "seek") return playAnswer;
    if (name === "startDrag") return true;
    return null;
  });
});
afterAll(() => local.close());
beforeEach(() => {
  program.calls.length = 0;
  playAnswer = "playing";
});

const sound = (id: string, name: string, extra: Record<string, unknown> = {}) => storedSound(id, { name, labels: [], category: "Drums", ...extra });
const kick = sound("11", "Kick 11");
const snare = sound("12", "Snare 12", { packName: "Dusty Breaks" });
const hat = sound("13", "Hat 13");
const other = sound("21", "Other account's pad");

function file(owner: string, library: Sound[], others: [string, unknown][] = []): string {
  return writeUserDataFile(owner, others, { ...defaultUserData(), library });
}

const ids = (sounds: readonly Sound[]) => sounds.map((s) => s.id);

describe("the library shown", () => {
  test.each([
    ["the library entries the program still has, of the account that wrote last", file("ana@example.com", [kick, snare, hat], [["bo@example.com", { version: 2, library: [other] }]]), ["11", "13", "21"], ["11", "13"], null],
    ["nothing downloaded", file("ana@example.com", [kick, snare]), [], [], null],
    ["no user data at all", null, ["11"], [], null],
    ["a file of the earlier single-record form", JSON.stringify({ version: 2, library: [kick, snare] }), ["12"], ["12"], null],
    ["a damaged file: its message, no sounds", "{not json", ["11"], [], "Your likes and collections file is damaged"],
    ["the program's answer is not a list: nothing counts as downloaded", file("ana@example.com", [kick]), "11", [], null],
  ] as const)("%s", async (_name, text, present, shown, error) => {
    local.userData = text;
    downloads = present;
    const library = await loadOfflineLibrary(io);
    expect(ids(library.sounds)).toEqual(shown);
    if (error === null) expect(library.error).toBeNull();
    else expect(library.error).toContain(error);
    // Read only: nothing is written back while offline.
    expect(local.saved.filter((s) => s.name === "saveUserData")).toEqual([]);
  });

  test.each([
    ["newest first by default", "", { field: "recent", ascending: false }, ["13", "12", "11"]],
    ["by name", "", { field: "name", ascending: true }, ["13", "11", "12"]],
    ["every word must occur", "snare 12", { field: "recent", ascending: false }, ["12"]],
    ["the pack's name counts", "dusty", { field: "recent", ascending: false }, ["12"]],
    ["no match", "cowbell", { field: "recent", ascending: false }, []],
  ] as const)("search and sort: %s", (_name, query, sort, shown) => {
    expect(ids(offlineList([kick, snare, hat], query, sort))).toEqual(shown);
  });

  test.each([
    [0, offlineEmptyText],
    [3, offlineNoMatchText],
  ])("the empty text with %i downloaded", (total, text) => {
    expect(offlineEmpty(total)).toBe(text);
  });
});

describe("playing, seeking and dragging without the backend", () => {
  const playing = (id: string) => ({ id, playing: true, loading: false, position: 0, length: 1, bpm: 0 });

  test("a click plays, a click on the playing sound stops, a seek seeks, a drag drags", async () => {
    const store = new ViewStore(nobody, null, () => {});
    const actions = offlineActions(natives, store);
    actions.togglePlay(kick, [kick]);
    await vi.waitFor(() => expect(program.calls.map((c) => c.name)).toEqual(["play"]));
    expect(program.calls[0]!.params).toEqual(["11"]);
    expect(store.snapshot().nowPlaying?.id).toBe("11");
    store.dispatch({ type: "previewState", state: playing("11") });
    actions.togglePlay(kick, [kick]);
    actions.seek(snare, 0.25, [snare]);
    actions.drag(hat, [hat]);
    await vi.waitFor(() => expect(program.calls.length).toBe(4));
    expect(program.calls.map((c) => [c.name, c.params])).toEqual([
      ["play", ["11"]],
      ["stop", []],
      ["seek", ["12", 0.25]],
      ["startDrag", ["13"]],
    ]);
  });

  test("a sound the program does not have (\"missing\") is not fetched: it just stops", async () => {
    playAnswer = "missing";
    const store = new ViewStore(nobody, null, () => {});
    offlineActions(natives, store).togglePlay(kick, [kick]);
    await vi.waitFor(() => expect(program.calls.map((c) => c.name)).toEqual(["play", "stop"]));
    expect(program.calls[0]!.params).toEqual(["11"]);
    expect(store.snapshot().nowPlaying).toBeNull();
  });
});

describe("the screen", () => {
  test("the texts and hooks while the library loads", () => {
    const html = renderToStaticMarkup(createElement(OfflineScreen, { message: "Can't reach the server.", retry: async () => {}, tokenHeld: true, library: createElement(OfflineLibrary, { previewEvents: null }) }));
    for (const hook of ['data-role="offline-library"', 'data-role="offline-search"', 'placeholder="Search downloaded sounds"', 'data-role="retry"', '<span data-role="shell-message">Can&#x27;t reach the server.</span>'])
      expect(html).toContain(hook);
    expect(html).toContain("You&#x27;re offline");
    expect(html).toContain("Your downloaded sounds still work — play them and drag them into your DAW.");
  });
});
