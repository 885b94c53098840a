// The instrument against a stand-in of the program through JUCE's page-side library, with the view's
// real downloads (the backend client against a loopback server), its start handling the program's
// download events, and the account's real user data.
import { afterAll, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { BackendClient } from "../../../src/api/client";
import { buildPack, buildSound } from "../../../src/api/records";
import { systemClock } from "../../../src/stored/clock";
import { openReadySession } from "../../../src/shell/readySession";
import { defaultUserData, writeUserDataFile } from "../../../src/stored/userData";
import { currentKitId } from "../../../src/stored/userDataRepair";
import { repairFilters } from "../../../src/stored/windowPlace";
import type { Kit, Pack, Sound, UserData } from "../../../src/types";
import { DownloadController } from "../../../src/views/downloads/downloadController";
import { downloadDeps } from "../../../src/views/downloads/downloadDeps";
import { InstrumentController } from "../../../src/views/instrument/InstrumentController";
import { instrumentDeps } from "../../../src/views/instrument/instrumentDeps";
import { ViewStore } from "../../../src/views/state/ViewStore";
import { testAccount } from "../../support/account";
import { startAnsweringServer, type AnsweringServer } from "../../support/answeringServer";
import { sessionWithData } from "../../support/session";
import { startStandInProgram } from "../../support/standInProgram";
import { quietViewStart } from "../../support/viewStart";
import { TestClock } from "../../support/testClock";

type Natives = Record<string, (params: unknown[]) => unknown>;
let natives: Natives = {};
const program = startStandInProgram(
  ["setKeyboardSound", "setPad", "setSamplerMode", "playNote", "startDragMany", "download", "getVolume", "getDownloads", "getSamplerState", "getHostInfo", "setWatermark"],
  (name, params) => (natives[name] ? natives[name](params) : name === "getDownloads" ? [] : null)
);
const calls = (name: string) => program.calls.filter((c) => c.name === name).map((c) => c.params);
const sent = (...names: string[]) => program.calls.filter((c) => names.includes(c.name)).map((c) => [c.name, ...c.params]);
const emit = (id: string, status: string, message = "") => program.emit("downloadState", { id, status, progress: status === "done" ? 1 : 0.5, message });
const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

let server: AnsweringServer;
beforeAll(async () => {
  server = await startAnsweringServer();
});
afterAll(() => server.close());

beforeEach(() => {
  program.calls.length = 0;
  server.seen.length = 0;
  server.answers.clear();
  natives = { setKeyboardSound: () => "ok", setPad: () => "ok", setSamplerMode: () => true, playNote: () => true, startDragMany: () => true, download: () => true };
});

const sound = (id: string, packId = 1): Sound =>
  buildSound({ id, packId, packName: "Midnight Trap", name: `Dark Keys ${id}`, format: "wav", type: "oneshot", key: "Am" })!;
const pack = (id: number, access: string): Pack => buildPack({ id, name: `Pack ${id}`, access })!;
const padsOf = (filled: Record<number, Sound>): (Sound | null)[] => Array.from({ length: 16 }, (_, i) => filled[i] ?? null);
const link = (id: string) => ({ status: 200, body: { url: `https://objects.localhost/o/${id}`, fileName: `${id}.wav`, folder: "" } });

interface Setup {
  plan?: boolean;
  packs?: Pack[];
  kits?: Kit[];
  downloaded?: string[];
  onPage?: boolean;
}

async function open(setup: Setup = {}) {
  const me = testAccount({ plan: { active: setup.plan ?? true, name: null, expiresAt: null } });
  const clock = new TestClock();
  const data: UserData = { ...defaultUserData(), kits: setup.kits ?? [] };
  const session = await sessionWithData(me, data, { clock });
  const store = new ViewStore(me, null, () => {}, clock);
  store.dispatch({ type: "downloads", ids: setup.downloaded ?? [] });
  if (setup.onPage ?? true) store.dispatch({ type: "open", entry: { view: { kind: "instrument" }, filters: repairFilters(undefined) } });
  const client = new BackendClient(server.base);
  client.setToken("t");
  const refresh = async () => {};
  const downloads = new DownloadController(downloadDeps(client, store, session, refresh, systemClock));
  const start = quietViewStart(client, refresh, setup.packs ?? [pack(1, "premium")], downloads, store, clock);
  const instrument = new InstrumentController(instrumentDeps(store, session, (s) => downloads.actions.download(s), clock));
  downloads.start();
  start.start();
  instrument.start();
  await vi.waitFor(() => expect(store.snapshot().packChoices.length + (setup.packs?.length === 0 ? 1 : 0)).toBeGreaterThan(0));
  await tick();
  program.calls.length = 0;
  const close = () => {
    instrument.stop();
    start.stop();
    downloads.stop();
    session.close();
  };
  const currentKit = () => session.userData.current()!.kits.find((k) => k.id === currentKitId)?.pads ?? null;
  return { store, session, instrument, close, currentKit, state: () => instrument.snapshot(), message: () => instrument.snapshot().message };
}

describe("loading a kit", () => {
  const three = padsOf({ 0: sound("1"), 4: sound("2"), 15: sound("3") });
  const rows: [string, Record<string, string>, string | null][] = [
    ["every pad loads", {}, null],
    ["one pad's sound is only a preview", { "2": "needs_download" }, "Some pads need their sound downloaded first."],
    ["one pad's sound is not on this computer", { "3": "missing" }, "Some pads need their sound downloaded first."],
  ];
  test.each(rows)("%s", async (_, answers, message) => {
    natives.setPad = ([, id]) => answers[String(id)] ?? "ok";
    const view = await open({ kits: [{ id: "k1", name: "Trap kit", pads: three }] });
    await view.instrument.loadKit("k1");
    expect(sent("setPad", "setSamplerMode")).toEqual([
      ...three.map((s, i) => ["setPad", i, s?.id ?? ""]),
      ["setSamplerMode", "kit"],
    ]);
    expect(view.message()).toBe(message);
    expect(view.state().pads).toEqual(three);
    expect(view.currentKit()).toEqual(three);
    expect(view.store.snapshot().sampler?.mode).toBe("kit");
    view.close();
  });
});

describe("assigning a sound", () => {
  interface Row {
    target: "keys" | number;
    answer: string;
    setup?: Setup;
    want: { message: string | null; download: boolean; filled: boolean; mode?: string };
  }
  const rows: [string, Row][] = [
    ["to the keys", { target: "keys", answer: "ok", want: { message: null, download: false, filled: true, mode: "keys" } }],
    ["to a pad", { target: 3, answer: "ok", want: { message: null, download: false, filled: true } }],
    ["only a preview, with a plan: downloads", { target: 3, answer: "needs_download", want: { message: "Downloading “Dark Keys 7”…", download: true, filled: false } }],
    ["not on this computer, free pack without a plan: downloads", { target: "keys", answer: "missing", setup: { plan: false, packs: [pack(1, "free")] },
      want: { message: "Downloading “Dark Keys 7”…", download: true, filled: false } }],
    ["not on this computer, no plan and a pack that is not free", { target: 5, answer: "missing", setup: { plan: false },
      want: { message: "“Dark Keys 7” plays from the downloaded file. Get a plan to download it.", download: false, filled: false } }],
    ["the program cannot decode it", { target: 5, answer: "error", want: { message: "“Dark Keys 7” could not be loaded.", download: false, filled: false } }],
  ];
  test.each(rows)("%s", async (_, row) => {
    natives.setPad = natives.setKeyboardSound = () => row.answer;
    server.answers.set("POST /v1/samples/7/download", link("7"));
    const view = await open(row.setup);
    view.store.dispatch({ type: "select", sound: sound("7") });
    if (row.target === "keys") view.instrument.useSelected();
    else view.instrument.assignSelectedToPad(row.target);
    await vi.waitFor(() => expect(calls(row.target === "keys" ? "setKeyboardSound" : "setPad")).toHaveLength(1));
    if (row.want.download) await vi.waitFor(() => expect(calls("download")).toHaveLength(1));
    await tick();
    expect(view.message()).toBe(row.want.message);
    expect(server.paths()).toEqual(row.want.download ? ["POST /v1/samples/7/download"] : []);
    const slot = row.target === "keys" ? view.state().keyboardSound : view.state().pads[row.target];
    expect(slot?.id ?? null).toBe(row.want.filled ? "7" : null);
    expect(calls("setSamplerMode")).toEqual(row.want.mode ? [[row.want.mode]] : []);
    if (row.target !== "keys") expect(view.currentKit()?.[row.target]?.id ?? null).toBe(row.want.filled ? "7" : null);
    view.close();
  });

  test("a finished download repeats the assignment, which then fills the pad", async () => {
    let file = false;
    natives.setPad = () => (file ? "ok" : "needs_download");
    server.answers.set("POST /v1/samples/7/download", link("7"));
    const view = await open();
    view.store.dispatch({ type: "select", sound: sound("7") });
    view.instrument.assignSelectedToPad(2);
    await vi.waitFor(() => expect(calls("download")).toHaveLength(1));
    file = true;
    emit("7", "done");
    await vi.waitFor(() => expect(view.state().pads[2]?.id).toBe("7"));
    expect(calls("setPad")).toEqual([[2, "7"], [2, "7"]]);
    expect(view.message()).toBeNull();
    expect(view.currentKit()?.[2]?.id).toBe("7");
    // The assignment is done with: a second finish does nothing more.
    emit("7", "done");
    await tick();
    expect(calls("setPad")).toHaveLength(2);
    view.close();
  });

  const failures: [string, (view: Awaited<ReturnType<typeof open>>) => void | Promise<void>, boolean][] = [
    ["the program reports the download failed", () => emit("7", "error", "The disk is full."), true],
    ["the download is cancelled", () => emit("7", "cancelled"), true],
    // The backend refuses the link: the download never reached the program.
    ["the download could not be started", () => undefined, false],
  ];
  test.each(failures)("%s: the pad stays empty and the assignment is dropped", async (_, fail, started) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    natives.setPad = () => "needs_download";
    server.answers.set("POST /v1/samples/7/download", started ? link("7") : { status: 500, body: { error: { code: "server_error", message: "Something broke." } } });
    const view = await open();
    view.store.dispatch({ type: "select", sound: sound("7") });
    view.instrument.assignSelectedToPad(2);
    await vi.waitFor(() => expect(server.paths()).toHaveLength(1));
    if (started) await vi.waitFor(() => expect(calls("download")).toHaveLength(1));
    await fail(view);
    await vi.waitFor(() => expect(view.store.snapshot().progress["7"]).toBeUndefined());
    await vi.waitFor(() => expect(view.message()).toBeNull());
    // Even a later finish no longer assigns it.
    natives.setPad = () => "ok";
    emit("7", "done");
    await tick();
    await tick();
    expect(calls("setPad")).toEqual([[2, "7"]]);
    expect(view.state().pads[2]).toBeNull();
    expect(view.currentKit()?.[2] ?? null).toBeNull();
    view.close();
    vi.restoreAllMocks();
  });
});

describe("from a sound's menu", () => {
  test("“Add to the kit” takes the first empty pad, pad 1 when none is, and says so away from the page", async () => {
    const full = padsOf(Object.fromEntries(Array.from({ length: 16 }, (_, i) => [i, sound(`f${i}`)])));
    const view = await open({ onPage: false, kits: [{ id: currentKitId, name: "Current kit", pads: padsOf({ 0: sound("1"), 1: sound("2") }) }] });
    view.instrument.actions.addToKit(sound("9"));
    await vi.waitFor(() => expect(view.state().pads[2]?.id).toBe("9"));
    expect(view.store.snapshot().toast?.text).toBe("Added to pad 3 — open Keys & Kit to play it");
    await view.instrument.loadKit(currentKitId);
    program.calls.length = 0;
    view.session.userData.update((d) => ({ ...d, kits: [...d.kits, { id: "full", name: "Full", pads: full }] }));
    await view.instrument.loadKit("full");
    program.calls.length = 0;
    view.instrument.actions.addToKit(sound("10"));
    await vi.waitFor(() => expect(calls("setPad")).toEqual([[0, "10"]]));
    await vi.waitFor(() => expect(view.store.snapshot().toast?.text).toBe("Added to pad 1 — open Keys & Kit to play it"));
    view.close();
  });

  test("“Play on the keys” opens the page and makes the sound the keyboard sound", async () => {
    const view = await open({ onPage: false });
    view.instrument.actions.playOnKeys(sound("4"));
    const history = view.store.snapshot().history;
    expect(history.entries[history.index]!.view).toEqual({ kind: "instrument" });
    await vi.waitFor(() => expect(view.state().keyboardSound?.id).toBe("4"));
    expect(sent("setKeyboardSound", "setSamplerMode")).toEqual([["setKeyboardSound", "4"], ["setSamplerMode", "keys"]]);
    view.close();
  });
});

describe("the pads as they are now", () => {
  test("“current-kit” is rewritten on every pad change", async () => {
    const view = await open();
    view.store.dispatch({ type: "select", sound: sound("1") });
    view.instrument.assignSelectedToPad(0);
    await vi.waitFor(() => expect(view.currentKit()?.[0]?.id).toBe("1"));
    view.store.dispatch({ type: "select", sound: sound("2") });
    view.instrument.assignSelectedToPad(0);
    await vi.waitFor(() => expect(view.currentKit()?.[0]?.id).toBe("2"));
    view.instrument.clearPad(0);
    expect(view.currentKit()).toEqual(padsOf({}));
    expect(calls("setPad")).toEqual([[0, "1"], [0, "2"], [0, ""]]);
    view.close();
  });

  // The view starts before the user-data file arrived: the data is usable at once, without the kit.
  test("the stored pads are sent again when the file arrives after the view started", async () => {
    const stored = padsOf({ 1: sound("5"), 9: sound("6") });
    const me = testAccount();
    let arrive = () => {};
    const file = writeUserDataFile(me.email, [], { ...defaultUserData(), kits: [{ id: currentKitId, name: "Current kit", pads: stored }] });
    const session = openReadySession(me, null, {
      userData: { load: () => new Promise<string>((resolve) => (arrive = () => resolve(file))), save: async () => true },
      setUiState: async () => true,
      clock: new TestClock(),
      events: null,
    });
    const store = new ViewStore(me, null, () => {}, new TestClock());
    program.calls.length = 0;
    const instrument = new InstrumentController(instrumentDeps(store, session, () => {}, new TestClock()));
    instrument.start();
    await tick();
    expect(calls("setPad")).toEqual([]);
    arrive();
    await vi.waitFor(() => expect(calls("setPad")).toEqual([[1, "5"], [9, "6"]]));
    expect(instrument.snapshot().pads).toEqual(stored);
    expect(store.snapshot().sampler?.pads).toEqual(stored.map((p) => p !== null));
    // Its own writes of the kit send nothing again.
    instrument.clearPad(1);
    await tick();
    expect(calls("setPad")).toEqual([[1, "5"], [9, "6"], [1, ""]]);
    instrument.stop();
    session.close();
  });

  test("a pad changed before the file arrived wins over the stored kit", async () => {
    const me = testAccount();
    let arrive = () => {};
    const file = writeUserDataFile(me.email, [], { ...defaultUserData(), kits: [{ id: currentKitId, name: "Current kit", pads: padsOf({ 1: sound("5") }) }] });
    const session = openReadySession(me, null, {
      userData: { load: () => new Promise<string>((resolve) => (arrive = () => resolve(file))), save: async () => true },
      setUiState: async () => true,
      clock: new TestClock(),
      events: null,
    });
    const store = new ViewStore(me, null, () => {}, new TestClock());
    const instrument = new InstrumentController(instrumentDeps(store, session, () => {}, new TestClock()));
    instrument.start();
    store.dispatch({ type: "select", sound: sound("8") });
    instrument.assignSelectedToPad(0);
    await vi.waitFor(() => expect(instrument.snapshot().pads[0]?.id).toBe("8"));
    program.calls.length = 0;
    arrive();
    await vi.waitFor(() => expect(session.userData.current()!.kits.find((k) => k.id === currentKitId)?.pads[0]?.id).toBe("8"));
    expect(calls("setPad")).toEqual([]);
    expect(instrument.snapshot().pads).toEqual(padsOf({ 0: sound("8") }));
    instrument.stop();
    session.close();
  });

  test("saving asks for a name, “My kit” when none; deleting removes the kit", async () => {
    const view = await open({ kits: [] });
    view.store.dispatch({ type: "select", sound: sound("1") });
    view.instrument.assignSelectedToPad(4);
    await vi.waitFor(() => expect(view.state().pads[4]?.id).toBe("1"));
    expect(view.instrument.saveKit("  ")).toBe(true);
    expect(view.message()).toBe("Kit saved");
    expect(view.instrument.saveKit("Snares")).toBe(true);
    const saved = view.session.userData.current()!.kits.filter((k) => k.id !== currentKitId);
    expect(saved.map((k) => [k.name, k.pads[4]?.id])).toEqual([["My kit", "1"], ["Snares", "1"]]);
    view.instrument.deleteKit(saved[0]!.id);
    expect(view.session.userData.current()!.kits.map((k) => k.name)).toEqual(["Current kit", "Snares"]);
    view.close();
  });

  test("a full list of kits refuses another rather than losing one when the file is read again", async () => {
    const kits = Array.from({ length: 29 }, (_, i): Kit => ({ id: `k${i}`, name: `Kit ${i}`, pads: padsOf({}) }));
    const view = await open({ kits });
    expect(view.instrument.saveKit("One more")).toBe(false);
    expect(view.message()).toBe("You can keep 30 kits. Delete one to save another.");
    expect(view.session.userData.current()!.kits).toHaveLength(29);
    view.instrument.deleteKit("k3");
    expect(view.instrument.saveKit("One more")).toBe(true);
    expect(view.session.userData.current()!.kits.map((k) => k.name).slice(-1)).toEqual(["One more"]);
    expect(view.session.userData.current()!.kits).toHaveLength(30);
    view.close();
  });

  test("“Drag kit” drags the downloaded pad sounds, or asks for the downloads", async () => {
    const pads = padsOf({ 0: sound("1"), 1: sound("2"), 2: sound("1") });
    const view = await open({ kits: [{ id: "k", name: "K", pads }] });
    await view.instrument.loadKit("k");
    view.instrument.dragKit();
    expect(calls("startDragMany")).toEqual([]);
    expect(view.message()).toBe("Download the kit's sounds first.");
    view.store.dispatch({ type: "downloads", ids: ["1", "2"] });
    view.instrument.dragKit();
    expect(calls("startDragMany")).toEqual([[["1", "2"]]]);
    view.close();
  });
});

describe("playing", () => {
  test("a press sends the note once, its release ends it, and leaving the page releases every held note with velocity 0", async () => {
    const view = await open();
    const { instrument } = view;
    instrument.noteOn("p1", 60);
    // Sent before anything else happened on the page.
    expect(calls("playNote")).toEqual([[60, 0.9, true]]);
    instrument.noteOn("kKeyA", 60);
    instrument.noteOn("p1", 62);
    instrument.noteOn("kKeyS", 62);
    instrument.noteOn("kKeyD", 64);
    expect([...instrument.snapshot().held]).toEqual([60, 62, 64]);
    instrument.noteOff("kKeyA");
    instrument.noteOff("p1");
    instrument.releaseAll(0);
    expect(calls("playNote")).toEqual([
      [60, 0.9, true],
      [62, 0.9, true],
      [64, 0.9, true],
      [60, 0.9, false],
      [62, 0, false],
      [64, 0, false],
    ]);
    expect(instrument.snapshot().held.size).toBe(0);
    view.close();
  });

  test("an octave shift keeps the held note's release and stays within -3 to 3", async () => {
    const view = await open();
    const { instrument } = view;
    instrument.noteOn("kKeyA", 60);
    for (let i = 0; i < 5; i++) instrument.shiftOctave(1);
    expect(instrument.snapshot().octave).toBe(3);
    instrument.noteOff("kKeyA");
    for (let i = 0; i < 9; i++) instrument.shiftOctave(-1);
    expect(instrument.snapshot().octave).toBe(-3);
    expect(calls("playNote")).toEqual([[60, 0.9, true], [60, 0.9, false]]);
    view.close();
  });

  test("off plays nothing, and switching modes releases what is held", async () => {
    const view = await open();
    const { instrument } = view;
    instrument.noteOn("p1", 60);
    instrument.setMode("off");
    instrument.noteOn("p2", 62);
    expect(sent("playNote", "setSamplerMode")).toEqual([["playNote", 60, 0.9, true], ["playNote", 60, 0.9, false], ["setSamplerMode", "off"]]);
    expect(view.store.snapshot().sampler?.mode).toBe("off");
    view.close();
  });

  test("the view closing releases held notes with velocity 0", async () => {
    const view = await open();
    view.instrument.noteOn("p1", 40);
    view.close();
    expect(calls("playNote")).toEqual([[40, 0.9, true], [40, 0, false]]);
  });
});
