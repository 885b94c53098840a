// Previewing through the real page-side bridge with a stand-in program, the real client against a
// loopback server for the preview links, and the account's real user data.
import { afterAll, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { BackendClient } from "../../src/api/client";
import { buildSound } from "../../src/api/records";
import { defaultUserData } from "../../src/stored/userData";
import type { PlayPrefs, PreviewState, Sound, UserData } from "../../src/types";
import { registerDemo } from "../../src/views/preview/demoGate";
import { PreviewController } from "../../src/views/preview/PreviewController";
import { previewDeps } from "../../src/views/preview/previewDeps";
import { previewFailedText } from "../../src/views/start/viewStart";
import { ViewStore } from "../../src/views/state/ViewStore";
import * as events from "../../src/native/events";
import { startAnsweringServer, type AnsweringServer } from "../support/answeringServer";
import { startStandInProgram } from "../support/standInProgram";
import { TestClock } from "../support/testClock";
import { testAccount } from "../support/account";
import { sessionWithData } from "../support/session";

const me = testAccount();

const sound = (id: string, extra: Record<string, unknown> = {}): Sound =>
  buildSound({ id, packId: 1, packName: "Midnight Trap", name: `s${id}`, labels: [], ...extra })!;
const list = ["11", "12", "13"].map((id) => sound(id, { type: "loop", bpm: 90, key: "Am" }));

// The program's answer to play / seek, per id; a function may hold it back.
let playAnswers: Record<string, unknown> = {};
const program = startStandInProgram(["play", "seek", "stop", "setPlayOptions"], (name, params) => {
  if (name !== "play" && name !== "seek") return null;
  const id = params[0] as string;
  const linked = typeof params.at(-1) === "string" && String(params.at(-1)).startsWith("http");
  const answer = playAnswers[linked ? `${id}+link` : id] ?? "playing";
  return typeof answer === "function" ? (answer as () => unknown)() : answer;
});
const calls = (...names: string[]) => program.calls.filter((c) => names.includes(c.name)).map((c) => [c.name, ...c.params]);

let server: AnsweringServer;
beforeAll(async () => {
  server = await startAnsweringServer();
});
afterAll(() => server.close());

function previewLink(id: string, wait?: Promise<void>) {
  server.answers.set(`GET /v1/samples/${id}/preview`, { status: 200, body: { url: `https://cdn.example/${id}.ogg` }, wait });
}

async function open(data: Partial<UserData> = {}) {
  const clock = new TestClock();
  const full: UserData = { ...defaultUserData(), ...data };
  const session = await sessionWithData(me, full, { clock });
  const client = new BackendClient(server.base);
  client.setToken("t");
  const store = new ViewStore(me, null, () => {}, clock);
  const downloads: [string, boolean][] = [];
  const controller = new PreviewController(previewDeps(client, session, (s, auto) => downloads.push([s.id, auto])), store);
  controller.start();
  // The program's events reach the store as in the view's start.
  const off = events.onPreviewState((state) => store.dispatch({ type: "previewState", state }));
  const close = () => {
    off();
    controller.stop();
    session.close();
  };
  return { store, session, controller, actions: controller.actions, downloads, close };
}

const state = (id: string, playing: boolean, position = 0, length = 2, loading = false): PreviewState => ({ id, playing, loading, position, length, bpm: 0 });
async function emit(s: PreviewState, store: ViewStore) {
  program.emit("previewState", s);
  await vi.waitFor(() => expect(store.snapshot().preview).toEqual(s));
}
const settle = () => new Promise((resolve) => setTimeout(resolve, 20));

beforeEach(() => {
  program.calls.length = 0;
  server.seen.length = 0;
  server.answers.clear();
  playAnswers = {};
});

describe("starting a preview", () => {
  test("options first, then play; the sound is now playing, recently played, and a demo pauses", async () => {
    const v = await open({ recent: [sound("5")] });
    let paused = 0;
    const unregister = registerDemo(() => paused++);
    v.actions.togglePlay(list[0]!, list);
    await vi.waitFor(() => expect(calls("play").length).toBe(1));
    expect(calls("setPlayOptions", "play")).toEqual([
      ["setPlayOptions", { soundBpm: 90, targetBpm: 0, semitones: 0, loop: false, followHost: false }],
      ["play", "11"],
    ]);
    expect(v.store.snapshot().nowPlaying?.id).toBe("11");
    expect(v.session.userData.current()?.recent.map((s) => s.id)).toEqual(["11", "5"]);
    expect(paused).toBe(1);
    unregister();
    v.close();
  });

  // Final answers of the first call and, after a "missing", of the call with the link.
  test.each([
    ["playing", undefined, null, [["play", "11"]]],
    ["loading", undefined, null, [["play", "11"]]],
    ["error", undefined, previewFailedText, [["play", "11"]]],
    ["missing", "playing", null, [["play", "11"], ["play", "11", "https://cdn.example/11.ogg"]]],
    ["missing", "missing", previewFailedText, [["play", "11"], ["play", "11", "https://cdn.example/11.ogg"]]],
    ["missing", "error", previewFailedText, [["play", "11"], ["play", "11", "https://cdn.example/11.ogg"]]],
  ])("%s then %s shows %s", async (first, second, error, sent) => {
    const v = await open();
    playAnswers = { "11": first, "11+link": second };
    previewLink("11");
    v.actions.togglePlay(list[0]!, list);
    await vi.waitFor(() => expect(calls("play")).toEqual(sent));
    await settle();
    expect(calls("play")).toEqual(sent);
    expect(v.store.snapshot().error).toBe(error);
    expect(server.paths()).toEqual(first === "missing" ? ["GET /v1/samples/11/preview"] : []);
    v.close();
  });

  test("a seek starts the sound at the fraction, through the link when the preview is missing", async () => {
    const v = await open();
    playAnswers = { "12": "missing" };
    previewLink("12");
    v.actions.seek(list[1]!, 0.25, list);
    await vi.waitFor(() => expect(calls("seek").length).toBe(2));
    expect(calls("seek", "play")).toEqual([
      ["seek", "12", 0.25],
      ["seek", "12", 0.25, "https://cdn.example/12.ogg"],
    ]);
    v.close();
  });

  test("a failing link request shows its message", async () => {
    const v = await open();
    playAnswers = { "11": "missing" };
    server.answers.set("GET /v1/samples/11/preview", { status: 404, body: { error: { code: "not_found", message: "This sound is gone." } } });
    v.actions.togglePlay(list[0]!, list);
    await vi.waitFor(() => expect(v.store.snapshot().error).toBe("This sound is gone."));
    expect(calls("play")).toEqual([["play", "11"]]);
    v.close();
  });
});

describe("a newer request", () => {
  test("a missing answer followed by a newer play never starts the older sound", async () => {
    const v = await open();
    playAnswers = { "11": "missing" };
    let release = () => {};
    previewLink("11", new Promise<void>((resolve) => (release = resolve)));
    v.actions.togglePlay(list[0]!, list);
    await vi.waitFor(() => expect(server.paths()).toEqual(["GET /v1/samples/11/preview"]));
    v.actions.togglePlay(list[1]!, list);
    await vi.waitFor(() => expect(calls("play")).toEqual([["play", "11"], ["play", "12"]]));
    release();
    await vi.waitFor(() => expect(server.seen.length).toBe(1));
    await settle();
    expect(calls("play")).toEqual([["play", "11"], ["play", "12"]]);
    expect(v.store.snapshot().nowPlaying?.id).toBe("12");
    v.close();
  });

  test("an older failure says nothing once a newer play was made", async () => {
    const v = await open();
    let answer = (_: unknown) => {};
    playAnswers = { "11": () => new Promise((resolve) => (answer = resolve)) };
    v.actions.togglePlay(list[0]!, list);
    await vi.waitFor(() => expect(calls("play").length).toBe(1));
    v.actions.togglePlay(list[1]!, list);
    await vi.waitFor(() => expect(calls("play").length).toBe(2));
    answer("error");
    await settle();
    expect(v.store.snapshot().error).toBeNull();
    v.close();
  });
});

describe("stopping", () => {
  test.each([
    ["while it plays", state("11", true, 0.5)],
    ["while it loads", state("11", false, 0, 0, true)],
  ])("a second click on the sound %s stops it", async (_name, preview) => {
    const v = await open();
    v.actions.togglePlay(list[0]!, list);
    await vi.waitFor(() => expect(calls("play").length).toBe(1));
    await emit(preview, v.store);
    v.actions.togglePlay(list[0]!, list);
    await vi.waitFor(() => expect(calls("stop").length).toBe(1));
    expect(calls("play").length).toBe(1);
    v.close();
  });

  test("a click while its play call has not answered stops it too", async () => {
    const v = await open();
    playAnswers = { "11": () => new Promise(() => {}) };
    v.actions.togglePlay(list[0]!, list);
    await vi.waitFor(() => expect(calls("play").length).toBe(1));
    v.actions.togglePlay(list[0]!, list);
    await vi.waitFor(() => expect(calls("stop").length).toBe(1));
    v.close();
  });

  test("a click on a sound that ended plays it again", async () => {
    const v = await open();
    v.actions.togglePlay(list[0]!, list);
    await vi.waitFor(() => expect(calls("play").length).toBe(1));
    await emit(state("11", true, 0.5), v.store);
    await emit(state("11", false, 2), v.store);
    v.actions.togglePlay(list[0]!, list);
    await vi.waitFor(() => expect(calls("play").length).toBe(2));
    expect(calls("stop")).toEqual([]);
    v.close();
  });
});

describe("the play options follow their inputs", () => {
  const synced: PlayPrefs = { sync: true, bpm: 100, key: "C", matchKey: true, pitch: 2, loop: false };

  test("sent again when the preferences, the host or the sound change, and not otherwise", async () => {
    const v = await open({ prefs: { ...defaultUserData().prefs, play: synced } });
    v.actions.togglePlay(list[0]!, list);
    await vi.waitFor(() => expect(calls("setPlayOptions").length).toBe(1));
    const options = () => calls("setPlayOptions").map((c) => c[1]);
    // Am is C major's relative: no distance; pitch 2.
    expect(options()).toEqual([{ soundBpm: 90, targetBpm: 100, semitones: 2, loop: false, followHost: false }]);

    v.store.dispatch({ type: "hostInfo", info: { valid: true, playing: true, bpm: 128.004, standalone: false } });
    v.session.userData.update((d) => ({ ...d, prefs: { ...d.prefs, play: { ...d.prefs.play, pitch: -3 } } }));
    v.store.dispatch({ type: "nowPlaying", sound: list[2]! });
    // Nothing the options depend on: likes, the query, a host poll within a hundredth, the same prefs again.
    v.session.userData.update((d) => ({ ...d, likes: [list[1]!] }));
    v.session.userData.update((d) => ({ ...d, prefs: { ...d.prefs, play: { ...d.prefs.play } } }));
    v.store.dispatch({ type: "query", text: "808" });
    v.store.dispatch({ type: "hostInfo", info: { valid: true, playing: true, bpm: 128.009, standalone: false } });
    await settle();
    expect(options()).toEqual([
      { soundBpm: 90, targetBpm: 100, semitones: 2, loop: false, followHost: false },
      { soundBpm: 90, targetBpm: 128, semitones: 2, loop: true, followHost: true },
      { soundBpm: 90, targetBpm: 128, semitones: -3, loop: true, followHost: true },
      { soundBpm: 90, targetBpm: 128, semitones: -3, loop: true, followHost: true },
    ]);
    v.close();
  });

  test("nothing is sent while no sound is now playing", async () => {
    const v = await open();
    v.store.dispatch({ type: "hostInfo", info: { valid: true, playing: true, bpm: 128, standalone: false } });
    v.session.userData.update((d) => ({ ...d, prefs: { ...d.prefs, play: synced } }));
    await settle();
    expect(calls("setPlayOptions")).toEqual([]);
    v.close();
  });
});

describe("moving on", () => {
  const autoplay = { prefs: { ...defaultUserData().prefs, autoplay: true, autoDownload: false } };

  // Last state while playing, then the state that ended it.
  test.each([
    ["ended 0.35 s before its end", state("11", true, 1.65), state("11", false, 1.65), "12"],
    ["ended at its end, the id cleared", state("11", true, 2), state("", false, 0, 0), "12"],
    ["stopped 0.36 s before its end", state("11", true, 1.64), state("11", false, 1.64), null],
    ["another sound's state", state("11", true, 1.9), state("13", false, 0), null],
  ])("%s → %s", async (_name, playing, ended, next) => {
    const v = await open(autoplay);
    v.store.dispatch({ type: "shownList", sounds: list });
    v.actions.togglePlay(list[0]!, list);
    await vi.waitFor(() => expect(calls("play").length).toBe(1));
    await emit(playing, v.store);
    await emit(ended, v.store);
    await settle();
    expect(calls("play")).toEqual(next === null ? [["play", "11"]] : [["play", "11"], ["play", next]]);
    v.close();
  });

  test("a stop by hand does not move on; the next play does again", async () => {
    const v = await open(autoplay);
    v.store.dispatch({ type: "shownList", sounds: list });
    v.actions.togglePlay(list[0]!, list);
    await emit(state("11", true, 1.8), v.store);
    v.actions.togglePlay(list[0]!, list);
    await vi.waitFor(() => expect(calls("stop").length).toBe(1));
    await emit(state("11", false, 1.8), v.store);
    await settle();
    expect(calls("play")).toEqual([["play", "11"]]);

    v.actions.togglePlay(list[1]!, list);
    await emit(state("12", true, 1.9), v.store);
    await emit(state("12", false, 1.9), v.store);
    await vi.waitFor(() => expect(calls("play")).toEqual([["play", "11"], ["play", "12"], ["play", "13"]]));
    v.close();
  });

  test("a sound played from a list that is not on screen moves on in that list", async () => {
    const v = await open(autoplay);
    const similar = ["21", "22"].map((id) => sound(id));
    v.store.dispatch({ type: "shownList", sounds: list });
    v.actions.togglePlay(similar[0]!, similar);
    await emit(state("21", true, 1.9), v.store);
    await emit(state("21", false, 1.9), v.store);
    await vi.waitFor(() => expect(calls("play")).toEqual([["play", "21"], ["play", "22"]]));
    v.close();
  });

  test("a closed view follows nothing more", async () => {
    const v = await open(autoplay);
    v.store.dispatch({ type: "shownList", sounds: list });
    v.actions.togglePlay(list[0]!, list);
    await emit(state("11", true, 1.9), v.store);
    v.controller.stop();
    await emit(state("11", false, 1.9), v.store);
    v.store.dispatch({ type: "hostInfo", info: { valid: true, playing: true, bpm: 128, standalone: false } });
    await settle();
    expect(calls("play", "setPlayOptions").map((c) => c[0])).toEqual(["setPlayOptions", "play"]);
    v.close();
  });

  test("without autoplay, or at the last row, nothing more plays", async () => {
    const v = await open({ prefs: { ...defaultUserData().prefs, autoplay: false } });
    v.store.dispatch({ type: "shownList", sounds: list });
    v.actions.togglePlay(list[0]!, list);
    await emit(state("11", true, 1.9), v.store);
    await emit(state("11", false, 1.9), v.store);
    v.session.userData.update((d) => ({ ...d, prefs: { ...d.prefs, autoplay: true } }));
    v.actions.togglePlay(list[2]!, list);
    await emit(state("13", true, 1.9), v.store);
    await emit(state("13", false, 1.9), v.store);
    await settle();
    expect(calls("play")).toEqual([["play", "11"], ["play", "13"]]);
    v.close();
  });
});

describe("automatic download", () => {
  test.each([
    [true, [["11", true]]],
    [false, []],
  ])("with autoDownload %s a sound that starts playing is downloaded: %j", async (on, expected) => {
    const v = await open({ prefs: { ...defaultUserData().prefs, autoDownload: on } });
    v.actions.togglePlay(list[0]!, list);
    await vi.waitFor(() => expect(calls("play").length).toBe(1));
    expect(v.downloads).toEqual([]);
    await emit(state("11", false, 0, 0, true), v.store);
    await emit(state("11", true, 0.1), v.store);
    await emit(state("11", true, 0.2), v.store);
    expect(v.downloads).toEqual(expected);
    v.close();
  });
});
