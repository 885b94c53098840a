// The signed-in view's start: what it asks the program and the backend for, the events it follows
// and its timers, through the real page-side bridge and the real client against a loopback server.
import { afterAll, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { BackendClient } from "../../src/api/client";
import * as events from "../../src/native/events";
import { startDeps } from "../../src/views/start/startDeps";
import { ViewStart, accountAfterDownloadMs } from "../../src/views/start/viewStart";
import { ViewStore } from "../../src/views/state/ViewStore";
import type { AccountRecord, HostInfo } from "../../src/types";
import { startAnsweringServer, type AnsweringServer } from "../support/answeringServer";
import { startStandInProgram } from "../support/standInProgram";
import { TestClock } from "../support/testClock";

const me: AccountRecord = {
  announcements: [],
  app: { latest: "", updateUrl: "" },
  email: "ana@example.com",
  name: "Ana Lima",
  watermark: true,
  plan: { active: true, name: "Pro", expiresAt: null },
};
const day = 86_400_000;

let host: HostInfo = { valid: true, playing: false, bpm: 120, standalone: false };
const program = startStandInProgram(["getVolume", "getDownloads", "getSamplerState", "getHostInfo", "setWatermark"], (name) => {
  switch (name) {
    case "getVolume":
      return 0.5;
    case "getDownloads":
      return ["7", "8"];
    case "getSamplerState":
      return { mode: "kit", keys: true, pads: [true, false] };
    case "getHostInfo":
      return host;
    default:
      return null;
  }
});

let server: AnsweringServer;
beforeAll(async () => {
  server = await startAnsweringServer({
    "GET /v1/follows": { status: 200, body: { follows: [{ kind: "genre", value: "Trap" }] } },
    "GET /v1/nav": { status: 200, body: { nav: [{ key: "packs", label: "Packs", icon: "grid", sectionId: null }] } },
    "GET /v1/categories": { status: 200, body: { categories: [{ category: "Drums" }, { category: "Drums / Kicks" }] } },
    "GET /v1/packs?limit=100": { status: 200, body: { packs: [{ id: 2, name: "Zen" }, { id: 1, name: "Aurora" }], hasMore: false } },
  });
});
afterAll(() => server.close());

function open(clock: TestClock) {
  const client = new BackendClient(server.base);
  client.setToken("t");
  const refreshes: number[] = [];
  const store = new ViewStore(me, null, () => {}, clock);
  const focus = new EventTarget();
  const deps = startDeps(client, async () => void refreshes.push(clock.now()), focus as never);
  const start = new ViewStart(deps, store, clock);
  start.start();
  return { start, store, refreshes, focus };
}

const calls = (name: string) => program.calls.filter((c) => c.name === name);

beforeEach(() => {
  program.calls.length = 0;
  server.seen.length = 0;
  host = { valid: true, playing: false, bpm: 120, standalone: false };
  server.answers.delete(`GET /v1/notifications?since=${1_000_000 - 14 * day}`);
});

describe("opening the view", () => {
  test("asks for everything once and keeps the answers", async () => {
    const clock = new TestClock();
    const { start, store } = open(clock);
    await vi.waitFor(() => expect(store.snapshot().packChoices.length).toBe(2));
    await vi.waitFor(() => expect(server.seen.length).toBe(5));
    const s = store.snapshot();
    expect(server.paths().sort()).toEqual(
      ["GET /v1/categories", "GET /v1/follows", "GET /v1/nav", `GET /v1/notifications?since=${clock.now() - 14 * day}`, "GET /v1/packs?limit=100"].sort()
    );
    expect([s.volume, [...s.downloaded], s.sampler?.mode, s.follows, s.categories]).toEqual([0.5, ["7", "8"], "kit", [{ kind: "genre", value: "Trap" }], ["Drums", "Drums / Kicks"]]);
    expect(s.packChoices.map((p) => p.name)).toEqual(["Aurora", "Zen"]);
    expect(s.nav?.map((n) => n.label)).toEqual(["Packs"]);
    expect(calls("setWatermark").map((c) => c.params)).toEqual([[true]]);
    start.stop();
  });

  test("a failing backend load shows its message; the view goes on", async () => {
    const clock = new TestClock();
    const { start, store } = open(clock);
    await vi.waitFor(() => expect(store.snapshot().error).toBe("Not found"));
    start.stop();
  });

  test("the watermark is sent again only when the account's flag changes", async () => {
    const clock = new TestClock();
    const { start, store } = open(clock);
    store.dispatch({ type: "me", me: { ...me, name: "Ana" } });
    store.dispatch({ type: "me", me: { ...me, watermark: false } });
    store.dispatch({ type: "me", me: { ...me, watermark: false, name: "A" } });
    await vi.waitFor(() => expect(calls("setWatermark").length).toBe(2));
    expect(calls("setWatermark").map((c) => c.params)).toEqual([[true], [false]]);
    start.stop();
  });
});

describe("timers", () => {
  test("the host info is polled every second and kept only when it changed", async () => {
    const clock = new TestClock();
    const { start, store } = open(clock);
    const kept: (HostInfo | null)[] = [];
    for (const bpm of [120, 120.004, 121, 121]) {
      host = { valid: true, playing: false, bpm, standalone: false };
      const before = calls("getHostInfo").length;
      clock.advance(1_000);
      await vi.waitFor(() => expect(calls("getHostInfo").length).toBe(before + 1));
      await vi.waitFor(() => expect(store.snapshot().hostInfo?.bpm).toBeDefined());
      await new Promise((resolve) => setTimeout(resolve, 0));
      kept.push(store.snapshot().hostInfo);
    }
    expect(kept.map((h) => h?.bpm)).toEqual([120, 120, 121, 121]);
    start.stop();
    clock.advance(5_000);
    expect(calls("getHostInfo").length).toBe(4);
  });

  test.each([
    ["every ten minutes", 600_000, 1],
    ["not before", 599_999, 0],
    ["twice in twenty minutes", 1_200_000, 2],
  ])("notifications %s", async (_name, ms, again) => {
    const clock = new TestClock();
    const { start } = open(clock);
    await vi.waitFor(() => expect(server.seen.length).toBe(5));
    clock.advance(ms);
    await vi.waitFor(() => expect(server.paths().filter((p) => p.startsWith("GET /v1/notifications")).length).toBe(1 + again));
    const last = server.paths().filter((p) => p.startsWith("GET /v1/notifications")).at(-1);
    expect(last).toBe(`GET /v1/notifications?since=${clock.now() - (ms % 600_000) - 14 * day}`);
    start.stop();
  });

  // Times from the view's opening; "focus" and "done" are events at that time.
  test.each([
    ["every five minutes", [], 900_000, [300_000, 600_000, 900_000]],
    ["focus within a minute of the last refresh does nothing", [["focus", 60_000]], 100_000, []],
    ["focus after more than a minute refreshes", [["focus", 60_001]], 100_000, [60_001]],
    ["focus a minute after the five-minute refresh does nothing", [["focus", 360_000]], 360_000, [300_000]],
    ["1,500 ms after a download finished", [["done", 10_000]], 20_000, [11_500]],
    ["a newer finish restarts the wait", [["done", 10_000], ["done", 11_000]], 20_000, [12_500]],
    ["a progress event does not", [["progress", 10_000]], 20_000, []],
  ] as [string, [string, number][], number, number[]][])("the account is refreshed %s", async (_name, moments, until, expected) => {
    const clock = new TestClock();
    const opened = clock.now();
    const { start, refreshes, focus } = open(clock);
    for (const [what, at] of moments) {
      clock.advanceTo(opened + at);
      if (what === "focus") focus.dispatchEvent(new Event("focus"));
      else {
        const seen = new Promise<void>((resolve) => {
          const stop = events.onDownloadState(() => {
            stop();
            resolve();
          });
        });
        program.emit("downloadState", { id: "42", status: what, progress: 0.5 });
        await seen;
      }
    }
    clock.advanceTo(opened + until);
    expect(refreshes.map((t) => t - opened)).toEqual(expected);
    start.stop();
    clock.advance(accountAfterDownloadMs + 600_000);
    expect(refreshes.length).toBe(expected.length);
  });
});

describe("events", () => {
  const emitted = async (payload: object) => {
    const seen = new Promise<void>((resolve) => {
      const stop = events.onDownloadState(() => {
        stop();
        resolve();
      });
    });
    program.emit("downloadState", payload);
    await seen;
  };

  test.each([
    ["a sound awaited by a drag", "42", "Ready — drag the sound into your DAW now."],
    ["a MIDI file awaited by a drag", "m7", "Ready — drag the MIDI file into your DAW now."],
  ])("%s that finished says so", async (_name, id, text) => {
    const clock = new TestClock();
    const { start, store } = open(clock);
    store.dispatch({ type: "awaitDrag", id });
    await emitted({ id, status: "done" });
    expect(store.snapshot().toast?.text).toBe(text);
    expect([...store.snapshot().downloaded]).toContain(id);
    start.stop();
  });

  test.each([
    ["with the program's message", "Disk full", "Disk full"],
    ["without one", "", "The download failed. Please try again."],
  ])("a failed download shows an error %s", async (_name, message, shown) => {
    const clock = new TestClock();
    const { start, store } = open(clock);
    await vi.waitFor(() => expect(store.snapshot().error).toBe("Not found"));
    await emitted({ id: "42", status: "error", message });
    expect(store.snapshot().error).toBe(shown);
    start.stop();
  });

  test("the preview state is kept, a preview error shown, and nothing is heard after closing", async () => {
    const clock = new TestClock();
    const { start, store } = open(clock);
    program.emit("previewState", { id: "42", playing: true, loading: false, position: 1, length: 4, bpm: 120 });
    await vi.waitFor(() => expect(store.snapshot().preview.id).toBe("42"));
    program.emit("previewError", {});
    await vi.waitFor(() => expect(store.snapshot().error).toBe("This preview could not be loaded. Check your internet connection and try again."));
    start.stop();
    program.emit("previewState", { id: "9", playing: true, loading: false, position: 1, length: 4, bpm: 120 });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(store.snapshot().preview.id).toBe("42");
  });
});
