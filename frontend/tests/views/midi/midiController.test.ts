// The MIDI page's controller through the real page-side bridge with a stand-in program, against the
// real catalogue service and the account's real user data.
import { afterAll, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import type { BackendClient } from "../../../src/api/client";
import { defaultUserData } from "../../../src/stored/userData";
import type { AccountRecord, HostInfo, MidiItem, PlayPrefs, UserData } from "../../../src/types";
import { MidiController, midiPollMs } from "../../../src/views/midi/MidiController";
import { midiDeps } from "../../../src/views/midi/midiDeps";
import { gettingReadyText, midiDragPlanText, midiPlayFailedText } from "../../../src/views/midi/midiTexts";
import { ViewStore } from "../../../src/views/state/ViewStore";
import { testAccount } from "../../support/account";
import { startCatalogueService, type CatalogueService } from "../../support/catalogueService";
import { sessionWithData } from "../../support/session";
import { startStandInProgram } from "../../support/standInProgram";
import { TestClock } from "../../support/testClock";

// What the stand-in program answers.
let playAnswer = true;
let midiState = { playing: true, beat: 1.5, lengthBeats: 16, bpm: 90 };
const program = startStandInProgram(["playMidi", "stopMidi", "getMidiState", "startDrag", "download"], (name) => {
  if (name === "playMidi") return playAnswer;
  if (name === "getMidiState") return midiState;
  if (name === "startDrag" || name === "download") return true;
  return null;
});
const calls = (...names: string[]) => program.calls.filter((c) => names.includes(c.name)).map((c) => [c.name, ...c.params]);

let service: CatalogueService;
let demo: BackendClient;
beforeAll(async () => {
  service = await startCatalogueService();
  demo = await service.signedIn();
}, 60_000);
afterAll(() => service.stop());

beforeEach(() => {
  program.calls.length = 0;
  playAnswer = true;
  midiState = { playing: true, beat: 1.5, lengthBeats: 16, bpm: 90 };
});

const member = testAccount({ email: "demo@velmoranth.invalid" });
const velvetKeys = 2;

async function open(options: { client?: BackendClient; me?: AccountRecord; data?: Partial<UserData> } = {}) {
  const client = options.client ?? demo;
  const me = options.me ?? member;
  const clock = new TestClock();
  const session = await sessionWithData(me, { ...defaultUserData(), ...options.data }, { clock });
  const store = new ViewStore(me, null, () => {}, clock);
  const deps = midiDeps(client, store, session, clock);
  const fetched: string[] = [];
  const midiNotes = deps.backend.midiNotes;
  deps.backend.midiNotes = (id) => (fetched.push(id), midiNotes(id));
  const controller = new MidiController(velvetKeys, deps);
  controller.start();
  await vi.waitFor(() => expect(controller.snapshot().items).not.toBeNull());
  const item = (name: string): MidiItem => controller.snapshot().items!.find((i) => i.name === name)!;
  const setPlay = (change: Partial<PlayPrefs>) =>
    session.userData.update((d) => ({ ...d, prefs: { ...d.prefs, play: { ...d.prefs.play, ...change } } }));
  const close = () => {
    controller.stop();
    session.close();
  };
  return { client, clock, session, store, controller, item, setPlay, fetched, close };
}

type Opened = Awaited<ReturnType<typeof open>>;

// The clip the program was sent last: [json as an object, bpm, loop, followHost].
function lastPlay() {
  const sent = calls("playMidi").at(-1)!;
  return [JSON.parse(sent[1] as string), sent[2], sent[3], sent[4]];
}

async function playing(v: Opened, name: string) {
  const before = calls("playMidi").length;
  v.controller.toggle(v.item(name));
  await vi.waitFor(() => expect(calls("playMidi").length).toBe(before + 1));
  await vi.waitFor(() => expect(v.controller.snapshot().playingId).toBe(v.item(name).id));
}

const moved = (notes: number[][], by: number) => notes.map(([s, l, n, vel]) => [s, l, n! + by, vel]);

describe("playing an item", () => {
  test("a click plays the file's notes at its tempo, looped; the playhead is polled; a second click stops", async () => {
    const v = await open();
    expect(v.controller.snapshot().items!.map((i) => [i.name, i.folder])).toEqual([
      ["Velvet Bassline Am", "Bass"], ["Velvet Chords Am", "Chords"], ["Velvet Chords C", "Chords"], ["Velvet Chords D#", "Chords"], ["Velvet Chords Fm", "Chords"],
    ]);
    const chords = v.item("Velvet Chords Am");
    const file = await demo.midiNotes(chords.id);
    await playing(v, "Velvet Chords Am");
    expect(lastPlay()).toEqual([{ ppq: file.ppq, notes: file.notes }, 90, true, false]);
    expect(v.controller.snapshot().selectedId).toBe(chords.id);

    v.clock.advance(midiPollMs);
    await vi.waitFor(() => expect(v.controller.snapshot().beat).toBe(1.5));
    midiState = { ...midiState, beat: 2.25 };
    v.clock.advance(midiPollMs);
    await vi.waitFor(() => expect(v.controller.snapshot().beat).toBe(2.25));
    expect(calls("getMidiState").length).toBe(2);

    v.controller.toggle(chords);
    expect(v.controller.snapshot().playingId).toBeNull();
    expect(calls("stopMidi").length).toBe(1);
    v.clock.advance(midiPollMs * 5);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(calls("getMidiState").length).toBe(2);
    v.close();
  }, 30_000);

  test("with automatic downloads on and a plan, playing also downloads the file", async () => {
    const v = await open();
    await playing(v, "Velvet Bassline Am");
    const id = v.item("Velvet Bassline Am").id;
    await vi.waitFor(() => expect(calls("download").length).toBe(1));
    const [, sentId, url, pack, fileName, folder] = calls("download")[0]!;
    expect([sentId, pack, folder]).toEqual([id, "Velvet Keys", "Bass"]);
    expect(String(url)).toMatch(/^http/);
    expect(String(fileName)).toMatch(/\.mid$/);
    expect(v.store.snapshot().progress[id]).toBe(-1);
    v.close();
  }, 30_000);

  test("without automatic downloads nothing is downloaded", async () => {
    const v = await open({ data: { prefs: { ...defaultUserData().prefs, autoDownload: false } } });
    await playing(v, "Velvet Bassline Am");
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(calls("download")).toEqual([]);
    v.close();
  }, 30_000);

  test("a false answer is the page's error and nothing plays", async () => {
    const v = await open();
    playAnswer = false;
    v.controller.toggle(v.item("Velvet Chords C"));
    await vi.waitFor(() => expect(v.controller.snapshot().error).toBe(midiPlayFailedText));
    expect(v.controller.snapshot().playingId).toBeNull();
    v.clock.advance(midiPollMs * 3);
    expect(calls("getMidiState")).toEqual([]);
    v.close();
  }, 30_000);

  test("the program's end of the clip unmarks the item; leaving the page stops the clip", async () => {
    const v = await open();
    await playing(v, "Velvet Chords Fm");
    midiState = { ...midiState, playing: false };
    v.clock.advance(midiPollMs);
    await vi.waitFor(() => expect(v.controller.snapshot().playingId).toBeNull());
    v.close();
    expect(calls("stopMidi").length).toBe(1);
  }, 30_000);
});

describe("the clip is sent again", () => {
  const validHost: HostInfo = { valid: true, playing: true, bpm: 124, standalone: false };
  // [what changes, the change, the notes' move, bpm, loop, followHost]
  test.each<[string, (v: Opened) => void, number, number, boolean, boolean]>([
    ["the pitch preference", (v) => v.setPlay({ pitch: 2 }), 2, 90, true, false],
    ["key matching to the project key", (v) => v.setPlay({ matchKey: true, key: "Cm" }), 3, 90, true, false],
    ["sync, with no host: the set tempo", (v) => v.setPlay({ sync: true, bpm: 100 }), 0, 100, true, false],
    ["the loop", (v) => v.controller.toggleLoop(), 0, 90, false, false],
  ])("on %s", async (_, change, by, bpm, loop, followHost) => {
    const v = await open();
    const file = await demo.midiNotes(v.item("Velvet Chords Am").id);
    await playing(v, "Velvet Chords Am");
    change(v);
    await vi.waitFor(() => expect(calls("playMidi").length).toBe(2));
    expect(lastPlay()).toEqual([{ ppq: file.ppq, notes: moved(file.notes, by) }, bpm, loop, followHost]);
    expect(v.controller.snapshot().playingId).toBe(v.item("Velvet Chords Am").id);
    v.close();
  }, 30_000);

  test("when the host becomes valid or invalid while syncing, and not when the followed host's tempo moves", async () => {
    const v = await open({ data: { prefs: { ...defaultUserData().prefs, play: { ...defaultUserData().prefs.play, sync: true, bpm: 100 } } } });
    await playing(v, "Velvet Chords C");
    expect(lastPlay().slice(1)).toEqual([100, true, false]);
    v.store.dispatch({ type: "hostInfo", info: validHost });
    await vi.waitFor(() => expect(calls("playMidi").length).toBe(2));
    expect(lastPlay().slice(1)).toEqual([124, true, true]);
    v.store.dispatch({ type: "hostInfo", info: { ...validHost, bpm: 130 } });
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(calls("playMidi").length).toBe(2);
    v.store.dispatch({ type: "hostInfo", info: { ...validHost, valid: false } });
    await vi.waitFor(() => expect(calls("playMidi").length).toBe(3));
    expect(lastPlay().slice(1)).toEqual([100, true, false]);
    v.close();
  }, 30_000);

  test("not after the clip stopped", async () => {
    const v = await open();
    await playing(v, "Velvet Chords Am");
    v.controller.toggle(v.item("Velvet Chords Am"));
    v.setPlay({ pitch: 5 });
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(calls("playMidi").length).toBe(1);
    v.close();
  }, 30_000);
});

describe("the notes and the download right", () => {
  test("fetched once per item while the right stays; a change of the right fetches them again", async () => {
    const v = await open();
    const am = v.item("Velvet Chords Am");
    await playing(v, "Velvet Chords Am");
    v.controller.toggle(am);
    await playing(v, "Velvet Chords Am");
    v.setPlay({ pitch: 1 });
    await vi.waitFor(() => expect(calls("playMidi").length).toBe(3));
    expect(v.fetched).toEqual([am.id]);
    v.store.dispatch({ type: "me", me: { ...member, plan: { active: false, name: null, expiresAt: null } } });
    await vi.waitFor(() => expect(v.fetched).toEqual([am.id, am.id]));
    v.close();
  }, 30_000);

  test("a free account hears the first bars; once a plan is granted the whole file comes", async () => {
    const client = await service.signedInAs("midi-free@velmoranth.invalid");
    const free = testAccount({ email: "midi-free@velmoranth.invalid", plan: { active: false, name: null, expiresAt: null } });
    const v = await open({ client, me: free });
    const am = v.item("Velvet Chords Am");
    await playing(v, "Velvet Chords Am");
    const limited = v.controller.notesOf(am.id)!;
    expect([limited.limited, limited.limitBeats]).toEqual([true, 8]);
    expect(Math.max(...limited.notes.map(([s, l]) => s + l))).toBeLessThanOrEqual(8 * limited.ppq);
    // Without the right nothing downloads by itself, and a drag asks for a plan.
    expect(calls("download")).toEqual([]);
    v.controller.drag(am);
    expect(v.store.snapshot().plansReason).toBe(midiDragPlanText);

    service.run(["plan-grant", "midi-free@velmoranth.invalid", "30"]);
    v.store.dispatch({ type: "me", me: { ...free, plan: { active: true, name: "Member", expiresAt: null } } });
    await vi.waitFor(() => expect(v.controller.notesOf(am.id)?.limited).toBe(false));
    expect(v.controller.notesOf(am.id)!.notes).toEqual((await demo.midiNotes(am.id)).notes);
    v.close();
  }, 30_000);
});

describe("dragging an item", () => {
  test("a downloaded file is dragged; one not downloaded is fetched first and the drag waits", async () => {
    const v = await open();
    const am = v.item("Velvet Chords Am");
    const c = v.item("Velvet Chords C");
    v.store.dispatch({ type: "downloads", ids: [am.id] });
    v.controller.drag(am);
    await vi.waitFor(() => expect(calls("startDrag")).toEqual([["startDrag", am.id]]));
    v.controller.drag(c);
    expect(v.store.snapshot().awaitingDrag.has(c.id)).toBe(true);
    expect(v.store.snapshot().toast?.text).toBe(gettingReadyText("Velvet Chords C"));
    await vi.waitFor(() => expect(calls("download").map((call) => call[1])).toEqual([c.id]));
    expect(calls("startDrag").length).toBe(1);
    v.close();
  }, 30_000);
});
