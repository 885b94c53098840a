import { afterAll, beforeAll, describe, expect, test } from "vitest";
import * as wrapper from "../../src/native/wrapper";
import { servePageOrigin, type PageOrigin } from "../support/pageOrigin";
import { startStandInProgram } from "../support/standInProgram";

type Operation = (...args: never[]) => Promise<unknown>;
const operations = wrapper as unknown as Record<string, Operation>;

const program = startStandInProgram(Object.keys(wrapper));

// Calls one operation with the program answering `answer`; gives the result and the native's arguments.
async function call(operation: string, args: unknown[], answer: unknown) {
  program.calls.length = 0;
  program.answer = () => answer;
  const result = await (operations[operation] as (...a: unknown[]) => Promise<unknown>)(...args);
  expect(program.calls.map((c) => c.name)).toEqual([operation]);
  return { result, params: program.calls[0]!.params };
}

const account = { deviceId: "dev-1", deviceName: "Studio PC", token: "tok", appVersion: "0.4.0", os: "Linux" };
const emptyAccount = { deviceId: "", deviceName: "", token: "", appVersion: "", os: "" };
const info = { path: "/lib", defaultPath: "/home/lib", isDefault: false, freeBytes: 10, cacheBytes: 5, downloaded: 3, queued: 1 };
const defaultInfo = { path: "", defaultPath: "", isDefault: true, freeBytes: -1, cacheBytes: 0, downloaded: 0, queued: 0 };
const options = { soundBpm: 90, targetBpm: 120, semitones: -2, loop: true, followHost: false };

describe("sanitised answers", () => {
  test.each([
    ["getAccount", [], account, [], account],
    ["getAccount", [], { ...account, token: null, os: 7, deviceId: ["x"] }, [], { ...account, token: "", os: "", deviceId: "" }],
    ["getAccount", [], null, [], emptyAccount],
    ["getAccount", [], "dev-1", [], emptyAccount],
    ["getAccount", [], undefined, [], emptyAccount],

    ["play", ["42"], "playing", ["42"], "playing"],
    ["play", ["42", "https://o.invalid/p"], "loading", ["42", "https://o.invalid/p"], "loading"],
    ["play", ["42", ""], "missing", ["42"], "missing"],
    ["play", ["42"], "Playing", ["42"], "error"],
    ["play", ["42"], "error", ["42"], "error"],
    ["play", ["42"], true, ["42"], "error"],
    ["play", ["42"], null, ["42"], "error"],
    ["seek", ["42", 0.25], "playing", ["42", 0.25], "playing"],
    ["seek", ["42", 1.5, "https://o.invalid/p"], "loading", ["42", 1, "https://o.invalid/p"], "loading"],
    ["seek", ["42", -0.5, ""], "missing", ["42", 0], "missing"],
    ["seek", ["42", Number.NaN], "stopped", ["42", 0], "error"],
    ["seek", ["42", Number.POSITIVE_INFINITY], undefined, ["42", 1], "error"],

    ["getVolume", [], 0.5, [], 0.5],
    ["getVolume", [], 1.5, [], 1],
    ["getVolume", [], -0.1, [], 0],
    ["getVolume", [], 0, [], 0],
    ["getVolume", [], "0.5", [], 0.8],
    ["getVolume", [], null, [], 0.8],
    ["getVolume", [], undefined, [], 0.8],
    ["setVolume", [0.3], true, [0.3], undefined],
    ["setVolume", [2], true, [1], undefined],
    ["setVolume", [-1], true, [0], undefined],
    ["setVolume", [Number.NaN], true, [0], undefined],

    ["download", ["42", "https://o.invalid/d", "Pack", "Kick.wav"], true, ["42", "https://o.invalid/d", "Pack", "Kick.wav", ""], true],
    ["download", ["42", "https://o.invalid/d", "Pack", "Kick.wav", "Kicks"], true, ["42", "https://o.invalid/d", "Pack", "Kick.wav", "Kicks"], true],
    ["download", ["42", "https://o.invalid/d", "Pack", "Kick.wav"], "true", ["42", "https://o.invalid/d", "Pack", "Kick.wav", ""], false],
    ["getDownloads", [], ["1", "22", 3, null, "m4"], [], ["1", "22", "m4"]],
    ["getDownloads", [], "1,22", [], []],
    ["getDownloads", [], null, [], []],
    ["getDownloads", [], { 0: "1" }, [], []],

    ["getHostInfo", [], { valid: true, playing: true, bpm: 123.5, standalone: true }, [], { valid: true, playing: true, bpm: 123.5, standalone: true }],
    ["getHostInfo", [], { valid: "true", playing: 1, bpm: -5, standalone: "yes" }, [], { valid: false, playing: false, bpm: 0, standalone: false }],
    ["getHostInfo", [], { valid: true, bpm: "120" }, [], { valid: true, playing: false, bpm: 0, standalone: false }],
    ["getHostInfo", [], null, [], { valid: false, playing: false, bpm: 0, standalone: false }],

    ["cancelDownloads", [], 3, [], 3],
    ["cancelDownloads", [], "3", [], 0],
    ["cancelDownloads", [], null, [], 0],
    ["clearPreviewCache", [], 12, [], 12],
    ["clearPreviewCache", [], undefined, [], 0],
    ["clearPreviewCache", [], [1], [], 0],

    ["getLibraryInfo", [], info, [], info],
    ["getLibraryInfo", [], {}, [], defaultInfo],
    ["getLibraryInfo", [], null, [], defaultInfo],
    ["getLibraryInfo", [], { ...info, isDefault: "false", freeBytes: "10", cacheBytes: null, downloaded: "3", queued: true, path: 1 },
      [], { ...info, isDefault: true, freeBytes: -1, cacheBytes: 0, downloaded: 0, queued: 0, path: "" }],
    ["getLibraryInfo", [], { ...info, freeBytes: 0 }, [], { ...info, freeBytes: 0 }],
    ["chooseLibraryFolder", [], { ok: false, cancelled: true }, [], null],
    ["chooseLibraryFolder", [], { ok: true, info }, [], { ok: true, info }],
    ["chooseLibraryFolder", [], { ok: false, info }, [], { ok: false, info }],
    ["chooseLibraryFolder", [], { ok: "true", cancelled: "true" }, [], { ok: false, info: defaultInfo }],
    ["chooseLibraryFolder", [], null, [], { ok: false, info: defaultInfo }],
    ["resetLibraryFolder", [], { ok: true, info }, [], info],
    ["resetLibraryFolder", [], { ok: false }, [], defaultInfo],
    ["resetLibraryFolder", [], null, [], defaultInfo],

    ["renderSound", ["42", { soundBpm: 90, targetBpm: 120, semitones: 2 }, "120 BPM"], { ok: true, path: "/r/Kick 120 BPM.wav", name: "Kick 120 BPM.wav" },
      ["42", { soundBpm: 90, targetBpm: 120, semitones: 2 }, "120 BPM"], { ok: true, path: "/r/Kick 120 BPM.wav", name: "Kick 120 BPM.wav" }],
    ["renderSound", ["42", { soundBpm: 0, targetBpm: 0, semitones: 1 }, "+1 st"], { ok: true, path: 5 },
      ["42", { soundBpm: 0, targetBpm: 0, semitones: 1 }, "+1 st"], { ok: false, error: "error" }],
    ["renderSound", ["42", { soundBpm: 0, targetBpm: 0, semitones: 1 }, "+1 st"], { ok: true, path: "", name: "Kick.wav", error: "x" },
      ["42", { soundBpm: 0, targetBpm: 0, semitones: 1 }, "+1 st"], { ok: false, error: "error" }],
    ["renderSound", ["42", { soundBpm: 0, targetBpm: 0, semitones: 1 }, "+1 st"], { ok: true, path: "/r/Edited/Kick (+1 st).wav" },
      ["42", { soundBpm: 0, targetBpm: 0, semitones: 1 }, "+1 st"], { ok: true, path: "/r/Edited/Kick (+1 st).wav", name: "Kick (+1 st).wav" }],
    ["renderSound", ["42", { soundBpm: 0, targetBpm: 0, semitones: 1 }, "+1 st"], { ok: true, path: "C:\\Lib\\Edited\\Kick (+1 st).wav", name: 3 },
      ["42", { soundBpm: 0, targetBpm: 0, semitones: 1 }, "+1 st"], { ok: true, path: "C:\\Lib\\Edited\\Kick (+1 st).wav", name: "Kick (+1 st).wav" }],
    ["renderSound",
      ["42", { start: 0.25, end: 1.5, reverse: true, semitones: -3, soundBpm: 90, targetBpm: 120, fadeIn: 0.01, fadeOut: 2, normalize: false }, "120 BPM -3 st rev cut"],
      { ok: true, path: "/r/a.wav", name: "a.wav" },
      ["42", { start: 0.25, end: 1.5, semitones: -3, soundBpm: 90, targetBpm: 120, fadeIn: 0.01, fadeOut: 2, reverse: true, normalize: false }, "120 BPM -3 st rev cut"],
      { ok: true, path: "/r/a.wav", name: "a.wav" }],
    // Only what the program reads goes, and no number that JSON would turn into null.
    ["renderSound",
      ["42", { start: Number.NaN, end: Number.POSITIVE_INFINITY, semitones: 2, soundBpm: 0, targetBpm: 0, fadeIn: 0, extra: "x" }, "+2 st"],
      { ok: false, error: "bad_request" },
      ["42", { semitones: 2, soundBpm: 0, targetBpm: 0, fadeIn: 0 }, "+2 st"],
      { ok: false, error: "bad_request" }],
    ["renderSound", ["42", { soundBpm: 0, targetBpm: 0, semitones: 1 }, "+1 st"], { ok: false, error: "download_first" },
      ["42", { soundBpm: 0, targetBpm: 0, semitones: 1 }, "+1 st"], { ok: false, error: "download_first" }],
    ["renderSound", ["42", { soundBpm: 0, targetBpm: 0, semitones: 1 }, "+1 st"], { ok: "true", path: "/r" },
      ["42", { soundBpm: 0, targetBpm: 0, semitones: 1 }, "+1 st"], { ok: false, error: "error" }],
    ["renderSound", ["42", { soundBpm: 0, targetBpm: 0, semitones: 1 }, "+1 st"], { ok: false, error: "" },
      ["42", { soundBpm: 0, targetBpm: 0, semitones: 1 }, "+1 st"], { ok: false, error: "error" }],
    ["renderSound", ["42", { soundBpm: 0, targetBpm: 0, semitones: 1 }, "+1 st"], null,
      ["42", { soundBpm: 0, targetBpm: 0, semitones: 1 }, "+1 st"], { ok: false, error: "error" }],

    ["setKeyboardSound", ["42"], "ok", ["42"], "ok"],
    ["setKeyboardSound", ["42"], "needs_download", ["42"], "needs_download"],
    ["setKeyboardSound", ["42"], "missing", ["42"], "missing"],
    ["setKeyboardSound", ["42"], "OK", ["42"], "error"],
    ["setKeyboardSound", ["42"], true, ["42"], "error"],
    ["setPad", [3, "42"], "ok", [3, "42"], "ok"],
    ["setPad", [3, ""], "missing", [3, ""], "missing"],
    ["setPad", [3, "42"], null, [3, "42"], "error"],

    ["getSamplerState", [], { mode: "kit", keys: true, pads: [true, false, 1, "true", null] }, [],
      { mode: "kit", keys: true, pads: [true, false, false, false, false] }],
    ["getSamplerState", [], { mode: "off", keys: "true", pads: "x" }, [], { mode: "off", keys: false, pads: [] }],
    ["getSamplerState", [], { mode: "drums" }, [], { mode: "keys", keys: false, pads: [] }],
    ["getSamplerState", [], null, [], { mode: "keys", keys: false, pads: [] }],
    ["getMidiState", [], { playing: true, beat: 1.5, lengthBeats: 8, bpm: 120 }, [], { playing: true, beat: 1.5, lengthBeats: 8, bpm: 120 }],
    ["getMidiState", [], { playing: 1, beat: -1, lengthBeats: "8", bpm: null }, [], { playing: false, beat: 0, lengthBeats: 0, bpm: 0 }],
    ["getMidiState", [], "playing", [], { playing: false, beat: 0, lengthBeats: 0, bpm: 0 }],
  ])("%s(%j) answered %j: native got %j, the page sees %j", async (operation, args, answer, params, expected) => {
    const { result, params: sent } = await call(operation, args, answer);
    expect(sent).toEqual(params);
    expect(result).toEqual(expected);
  });
});

// Natives whose answer is a success flag: true only when the program said exactly true.
describe.each([
  ["setToken", ["tok"]],
  ["startDrag", ["42"]],
  ["reveal", ["42"]],
  ["revealLibrary", []],
  ["openUrl", ["https://velmoranth.invalid/buy", "code"]],
  ["startDragMany", [["1", "2"]]],
  ["dragFile", ["/lib/a.wav"]],
  ["revealFile", ["/lib/a.wav"]],
  ["saveUserData", ['{"version":3}']],
  ["setUiState", ['{"v":1}']],
  ["cachePut", ["me", "null"]],
  ["playMidi", ['{"notes":[]}', 120, true, false]],
])("%s", (operation, args) => {
  test.each([
    [true, true], [false, false], ["true", false], [1, false], [null, false], [undefined, false], [{}, false],
  ])("answered %j reads %s", async (answer, expected) => {
    const { result, params } = await call(operation, args, answer);
    expect(params).toEqual(args);
    expect(result).toBe(expected);
  });
});

test("openUrl without a text sends an empty one", async () => {
  const { params } = await call("openUrl", ["https://velmoranth.invalid/buy"], true);
  expect(params).toEqual(["https://velmoranth.invalid/buy", ""]);
});

// Natives whose answer the page does not read.
test.each([
  ["stop", [], []],
  ["setWatermark", [true], [true]],
  ["setPlayOptions", [options], [options]],
  ["setSamplerMode", ["kit"], ["kit"]],
  ["playNote", [60, 0.8, true], [60, 0.8, true]],
  ["stopMidi", [], []],
])("%s(%j) sends %j and answers nothing", async (operation, args, params) => {
  for (const answer of [true, false, "x", null]) {
    const { result, params: sent } = await call(operation, args, answer);
    expect(sent).toEqual(params);
    expect(result).toBeUndefined();
  }
});

test("the play options go over as a copy", async () => {
  const mine = { ...options };
  program.answer = () => true;
  const sent = wrapper.setPlayOptions(mine);
  mine.semitones = 7;
  await sent;
  expect(program.calls.at(-1)?.params).toEqual([options]);
});

describe("local data", () => {
  const stored: Record<string, { status: number; body: string }> = {
    "/__vm/user-data": { status: 200, body: '{"version":3}' },
    "/__vm/ui-state": { status: 404, body: "" },
    "/__vm/cache/me": { status: 200, body: '{"email":"a@b.c"}' },
    "/__vm/cache/pack%3A12": { status: 200, body: '{"pack":{}}' },
    "/__vm/cache/home": { status: 200, body: "" },
    "/__vm/cache/pack%3A13": { status: 500, body: "" },
    "/__vm/cache/pack%3A14": { status: 404, body: "not here" },
  };
  let origin: PageOrigin;
  let hangUp = false;

  beforeAll(async () => {
    origin = await servePageOrigin((request, response) => {
      if (hangUp) {
        request.socket.destroy();
        return;
      }
      const path = (request.url ?? "").split("?")[0]!;
      const entry = stored[path] ?? { status: 404, body: "" };
      response.writeHead(entry.status, { "Content-Type": "application/json" });
      response.end(entry.body);
    });
  });
  afterAll(() => origin.close());

  test.each([
    ["loadUserData", [], "/__vm/user-data", '{"version":3}'],
    ["getUiState", [], "/__vm/ui-state", ""],
    ["cacheGet", ["me"], "/__vm/cache/me", '{"email":"a@b.c"}'],
    ["cacheGet", ["pack:12"], "/__vm/cache/pack%3A12", '{"pack":{}}'],
    ["cacheGet", ["home"], "/__vm/cache/home", null],
    ["cacheGet", ["pack:14"], "/__vm/cache/pack%3A14", null],
    ["cacheGet", ["nothing"], "/__vm/cache/nothing", null],
  ])("%s(%j) reads %s: %j", async (operation, args, path, expected) => {
    origin.requests.length = 0;
    const before = Date.now();
    const result = await (operations[operation] as (...a: unknown[]) => Promise<unknown>)(...args);
    expect(result).toBe(expected);
    expect(origin.requests).toHaveLength(1);
    const url = new URL(origin.requests[0]!.url, "http://page");
    expect(url.pathname).toBe(path);
    // A new query on every read, and the browser's cache bypassed.
    expect(Number(url.searchParams.get("t"))).toBeGreaterThanOrEqual(before);
    expect(origin.requests[0]!.headers["cache-control"]).toBe("no-cache");
  });

  test("a failing status is an error naming what was read", async () => {
    await expect(wrapper.cacheGet("pack:13")).rejects.toThrow("Velmoranth could not read cache/pack%3A13 (500)");
  });

  test("a request that gets no answer at all is an error", async () => {
    hangUp = true;
    try {
      await expect(wrapper.loadUserData()).rejects.toThrow();
    } finally {
      hangUp = false;
    }
  });
});
