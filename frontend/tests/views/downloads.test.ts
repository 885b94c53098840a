// The view's downloads, drags and reveal: the real backend client against a loopback server, the
// program's natives and events through JUCE's page-side library to a stand-in of the program, the
// account's real user data, and the view's start handling the download events after the jobs.
import { afterAll, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { BackendClient } from "../../src/api/client";
import { buildPack, buildSound } from "../../src/api/records";
import { openReadySession } from "../../src/shell/readySession";
import { systemClock } from "../../src/stored/clock";
import { defaultUserData, writeUserDataFile } from "../../src/stored/userData";
import type { BulkJob, HostInfo, Pack, PlayPrefs, Sound, UserData } from "../../src/types";
import { DownloadController } from "../../src/views/downloads/downloadController";
import { downloadDeps } from "../../src/views/downloads/downloadDeps";
import { ViewStore } from "../../src/views/state/ViewStore";
import { startAnsweringServer, type Answer, type AnsweringServer } from "../support/answeringServer";
import { startStandInProgram } from "../support/standInProgram";
import { quietViewStart } from "../support/viewStart";
import { TestClock } from "../support/testClock";
import { testAccount } from "../support/account";

type Natives = Record<string, (params: unknown[]) => unknown>;
let natives: Natives = {};
const program = startStandInProgram(
  ["download", "cancelDownloads", "startDrag", "startDragMany", "dragFile", "renderSound", "reveal", "getVolume", "getDownloads", "getSamplerState", "getHostInfo", "setWatermark"],
  (name, params) => (natives[name] ? natives[name](params) : name === "getDownloads" ? [] : null)
);
const calls = (name: string) => program.calls.filter((c) => c.name === name).map((c) => c.params);
const emit = (id: string, status: string, message = "") => program.emit("downloadState", { id, status, progress: status === "done" ? 1 : 0.5, message });

let server: AnsweringServer;
beforeAll(async () => {
  server = await startAnsweringServer();
});
afterAll(() => server.close());

const link = (id: string): Answer => ({ status: 200, body: { url: `https://objects.localhost/o/${id}`, fileName: `${id}_140.wav`, folder: "Loops" } });
const failure = (status: number, code: string, message: string): Answer => ({ status, body: { error: { code, message } } });
const planMessage = "Downloading sounds from “Midnight Trap” needs a plan.";

beforeEach(() => {
  program.calls.length = 0;
  server.seen.length = 0;
  server.answers.clear();
  natives = { download: () => true, cancelDownloads: () => 0, startDrag: () => true, startDragMany: () => true, dragFile: () => true, reveal: () => true };
});

const sound = (id: string, fields: Record<string, unknown> = {}): Sound =>
  buildSound({ id, packId: 1, packName: "Midnight Trap", name: `Dark Keys ${id}`, format: "wav", type: "loop", bpm: 140, key: "Am", peaks: "AAAA", ...fields })!;
const pack = (id: number, access: string): Pack => buildPack({ id, name: `Pack ${id}`, access })!;
const plays = (fields: Partial<PlayPrefs> = {}): PlayPrefs => ({ sync: false, bpm: 120, key: "", matchKey: false, pitch: 0, loop: false, ...fields });

interface Setup {
  plan?: boolean;
  packs?: Pack[];
  downloaded?: string[];
  chosen?: string[];
  shown?: Sound[];
  play?: PlayPrefs;
  host?: HostInfo;
  data?: Partial<UserData>;
}

async function open(setup: Setup = {}) {
  const me = testAccount({ plan: { active: setup.plan ?? true, name: null, expiresAt: null } });
  const clock = new TestClock();
  const data: UserData = { ...defaultUserData(), ...setup.data };
  if (setup.play) data.prefs = { ...data.prefs, play: setup.play };
  const text = writeUserDataFile(me.email, [], data);
  const session = openReadySession(me, null, { userData: { load: async () => text, save: async () => true }, setUiState: async () => true, clock, events: null });
  await vi.waitFor(() => expect(session.userData.current()?.prefs.play).toEqual(data.prefs.play));
  const store = new ViewStore(me, null, () => {}, clock);
  store.dispatch({ type: "downloads", ids: setup.downloaded ?? [] });
  store.dispatch({ type: "shownList", sounds: setup.shown ?? [] });
  store.dispatch({ type: "choose", ids: setup.chosen ?? [] });
  if (setup.host) store.dispatch({ type: "hostInfo", info: setup.host });

  const client = new BackendClient(server.base);
  client.setToken("t");
  const refreshes: number[] = [];
  const refresh = async () => void refreshes.push(clock.now());
  const saves: { heavy?: boolean }[] = [];
  const userData = {
    current: session.userData.current,
    update: (change: (d: UserData) => UserData, options?: { heavy?: boolean }) => {
      saves.push(options ?? {});
      session.userData.update(change, options);
    },
  };
  const downloads = new DownloadController({ ...downloadDeps(client, store, session, refresh, systemClock), userData });
  const start = quietViewStart(client, refresh, setup.packs ?? [pack(1, "premium")], downloads, store, clock);
  downloads.start();
  start.start();
  await tick();
  const close = () => {
    start.stop();
    downloads.stop();
    session.close();
  };
  return { store, session, downloads, refreshes, saves, close, state: () => store.snapshot(), jobs: () => session.userData.current()!.jobs };
}

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("downloading one sound", () => {
  interface Row {
    setup: Setup;
    backend?: Answer;
    program?: boolean;
    auto?: boolean;
    fileName?: string;
    want: { requests: string[]; download?: unknown[]; plans?: string | null; error?: string | null; progress?: number; refreshes?: number; logged?: boolean };
  }
  const rows: [string, Row][] = [
    ["with a plan, the backend's link goes to the program", { setup: {}, backend: link("5"),
      want: { requests: ["POST /v1/samples/5/download"], download: ["5", "https://objects.localhost/o/5", "Midnight Trap", "5_140.wav", "Loops"], progress: -1 } }],
    ["without a plan, a free pack's sound downloads", { setup: { plan: false, packs: [pack(1, "free")] }, backend: link("5"),
      want: { requests: ["POST /v1/samples/5/download"], download: ["5", "https://objects.localhost/o/5", "Midnight Trap", "5_140.wav", "Loops"], progress: -1 } }],
    ["without a plan, a pack that is not free opens the plans", { setup: { plan: false, packs: [pack(1, "early")] },
      want: { requests: [], plans: "Downloading sounds needs a plan." } }],
    ["without a plan, automatically: silent", { setup: { plan: false }, auto: true, want: { requests: [] } }],
    ["a pack the view has not seen is left to the server: plan_required refreshes and opens the plans", { setup: { plan: false, packs: [] },
      backend: failure(403, "plan_required", planMessage), want: { requests: ["POST /v1/samples/5/download"], plans: planMessage, refreshes: 1 } }],
    ["no file name from the backend: the sound's name and format", { setup: {}, backend: { status: 200, body: { url: "https://objects.localhost/o/5", fileName: "", folder: "" } },
      want: { requests: ["POST /v1/samples/5/download"], download: ["5", "https://objects.localhost/o/5", "Midnight Trap", "Dark Keys 5.wav", ""], progress: -1 } }],
    ["the program does not start it", { setup: {}, backend: link("5"), program: false,
      want: { requests: ["POST /v1/samples/5/download"], download: ["5", "https://objects.localhost/o/5", "Midnight Trap", "5_140.wav", "Loops"], error: "The download could not be started." } }],
    ["the program does not start an automatic one: only logged", { setup: {}, backend: link("5"), program: false, auto: true,
      want: { requests: ["POST /v1/samples/5/download"], download: ["5", "https://objects.localhost/o/5", "Midnight Trap", "5_140.wav", "Loops"], logged: true } }],
    ["an automatic one refused by the server: only logged", { setup: { plan: false, packs: [] }, auto: true, backend: failure(403, "plan_required", planMessage),
      want: { requests: ["POST /v1/samples/5/download"], logged: true } }],
    ["another backend failure shows in the error banner", { setup: {}, backend: failure(500, "server_error", "Something broke."),
      want: { requests: ["POST /v1/samples/5/download"], error: "Something broke." } }],
  ];
  test.each(rows)("%s", async (_, row) => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const view = await open(row.setup);
    if (row.backend) server.answers.set("POST /v1/samples/5/download", row.backend);
    natives.download = () => row.program ?? true;
    view.downloads.actions.download(sound("5"), row.auto ?? false);
    if (row.want.requests.length > 0) {
      expect(view.state().progress["5"]).toBe(-1);
      await vi.waitFor(() => expect(view.state().progress["5"] === undefined || calls("download").length > 0).toBe(true));
      if (row.want.download) await vi.waitFor(() => expect(row.want.progress === -1 || view.state().progress["5"] === undefined).toBe(true));
    }
    await tick();
    const s = view.state();
    expect(server.paths()).toEqual(row.want.requests);
    if (row.want.requests.length > 0) expect(server.seen[0]!.body).toEqual({ auto: row.auto ?? false });
    expect(calls("download")).toEqual(row.want.download ? [row.want.download] : []);
    expect([s.plansReason, s.error, s.progress["5"], view.refreshes.length]).toEqual([row.want.plans ?? null, row.want.error ?? null, row.want.progress, row.want.refreshes ?? 0]);
    expect(errors.mock.calls.some((c) => String(c[0]).includes("automatic download failed"))).toBe(row.want.logged ?? false);
    errors.mockRestore();
    view.close();
  });

  test("nothing happens for a sound downloaded or already on its way", async () => {
    const view = await open({ downloaded: ["6"] });
    server.answers.set("POST /v1/samples/5/download", link("5"));
    view.downloads.actions.download(sound("6"));
    view.downloads.actions.download(sound("5"));
    view.downloads.actions.download(sound("5"), true);
    await vi.waitFor(() => expect(calls("download").length).toBe(1));
    await tick();
    expect(server.paths()).toEqual(["POST /v1/samples/5/download"]);
    view.downloads.actions.download(sound("5"));
    await tick();
    expect(server.paths().length).toBe(1);
    view.close();
  });

  test("a finished download adds its sound to the library (without peaks, a heavy save) and to the downloaded set", async () => {
    const view = await open();
    server.answers.set("POST /v1/samples/5/download", link("5"));
    view.downloads.actions.download(sound("5"));
    await vi.waitFor(() => expect(calls("download").length).toBe(1));
    emit("5", "progress");
    await vi.waitFor(() => expect(view.state().progress["5"]).toBe(0.5));
    emit("5", "done");
    await vi.waitFor(() => expect(view.state().downloaded.has("5")).toBe(true));
    const library = view.session.userData.current()!.library;
    expect(library).toEqual([{ ...sound("5"), peaks: "" }]);
    expect(view.saves).toEqual([{ heavy: true }]);
    expect(view.state().progress["5"]).toBeUndefined();
    view.close();
  });

  test("a download that fails in the program leaves the library alone and shows the event's message", async () => {
    const view = await open();
    server.answers.set("POST /v1/samples/5/download", link("5"));
    view.downloads.actions.download(sound("5"));
    await vi.waitFor(() => expect(calls("download").length).toBe(1));
    emit("5", "error", "The disk is full.");
    await vi.waitFor(() => expect(view.state().error).toBe("The disk is full."));
    emit("5", "done");
    await vi.waitFor(() => expect(view.state().downloaded.has("5")).toBe(true));
    expect(view.session.userData.current()!.library).toEqual([]);
    view.close();
  });

  test("a download event for an id that no job holds still updates the downloaded set", async () => {
    const view = await open({ shown: [sound("1")], chosen: ["1"] });
    server.answers.set("POST /v1/download-links", { status: 200, body: { links: [{ id: 1, url: "https://objects.localhost/o/1", pack: "Midnight Trap", folder: "", fileName: "1.wav", size: 1 }] } });
    view.downloads.downloadChosen();
    await vi.waitFor(() => expect(calls("download").length).toBe(1));
    emit("77", "done");
    await vi.waitFor(() => expect(view.state().downloaded.has("77")).toBe(true));
    expect(view.downloads.activeId()).toBe(view.jobs()[0]!.id);
    expect(view.downloads.progress(view.jobs()[0]!.id)).toEqual({ done: 0, failed: 0, error: null });
    view.close();
  });
});

describe("dragging into the host", () => {
  const host = (bpm: number): HostInfo => ({ valid: true, playing: true, bpm, standalone: false });
  interface Row {
    setup: Setup;
    want: { natives: [string, unknown[]][]; toast?: string | null; plans?: string | null; awaiting?: boolean };
  }
  const rows: [string, Row][] = [
    ["downloaded, pitch 0, no key match, sync off: a plain file drag", { setup: { downloaded: ["5"], play: plays() }, want: { natives: [["startDrag", ["5"]]] } }],
    ["sync on with the host at the sound's own tempo: a plain file drag", { setup: { downloaded: ["5"], play: plays({ sync: true }), host: host(140) }, want: { natives: [["startDrag", ["5"]]] } }],
    ["matching the key the sound is in: a plain file drag", { setup: { downloaded: ["5"], play: plays({ key: "Am", matchKey: true }) }, want: { natives: [["startDrag", ["5"]]] } }],
    ["several chosen, one not downloaded", { setup: { downloaded: ["5", "6"], chosen: ["5", "6", "7"] },
      want: { natives: [["startDragMany", [["5", "6"]]]], toast: "1 of these aren't downloaded yet — download them, then drag again." } }],
    ["several chosen, none downloaded: no drag, only the text", { setup: { chosen: ["5", "6"] },
      want: { natives: [], toast: "2 of these aren't downloaded yet — download them, then drag again." } }],
    ["not downloaded, without a plan", { setup: { plan: false }, want: { natives: [], plans: "Dragging sounds into your DAW needs a plan." } }],
  ];
  test.each(rows)("%s", async (_, row) => {
    const view = await open(row.setup);
    view.downloads.actions.drag(sound("5"), []);
    await tick();
    await tick();
    const s = view.state();
    expect(program.calls.filter((c) => !["getVolume", "getDownloads", "getSamplerState", "setWatermark"].includes(c.name)).map((c) => [c.name, c.params])).toEqual(row.want.natives);
    expect([s.toast?.text ?? null, s.plansReason]).toEqual([row.want.toast ?? null, row.want.plans ?? null]);
    view.close();
  });

  test("not downloaded, with a plan: the drag waits for the download, which says when it is ready", async () => {
    const view = await open();
    server.answers.set("POST /v1/samples/5/download", link("5"));
    view.downloads.actions.drag(sound("5"), []);
    expect([view.state().awaitingDrag.has("5"), view.state().toast?.text]).toEqual([true, "Getting “Dark Keys 5” ready — drag it again in a moment."]);
    await vi.waitFor(() => expect(calls("download").length).toBe(1));
    expect(server.seen[0]!.body).toEqual({ auto: false });
    emit("5", "done");
    await vi.waitFor(() => expect(view.state().toast?.text).toBe("Ready — drag the sound into your DAW now."));
    expect([view.state().awaitingDrag.has("5"), view.state().downloaded.has("5"), view.session.userData.current()!.library.map((s) => s.id)]).toEqual([false, true, ["5"]]);
    view.close();
  });

  test("a download started by a drag that fails shows its failure, and the drag waits no more", async () => {
    const view = await open();
    server.answers.set("POST /v1/samples/5/download", failure(500, "server_error", "Something broke."));
    view.downloads.actions.drag(sound("5"), []);
    await vi.waitFor(() => expect(view.state().error).toBe("Something broke."));
    expect(view.state().awaitingDrag.has("5")).toBe(false);
    view.close();
  });

  test("a key-matched copy is made once and dragged again from where it was made", async () => {
    const view = await open({ downloaded: ["5"], play: plays({ pitch: 2 }) });
    natives.renderSound = () => ({ ok: true, path: "/library/Copies/Dark Keys 5 Bm.wav", name: "Dark Keys 5 Bm.wav" });
    view.downloads.actions.drag(sound("5"), []);
    expect(view.state().toast?.text).toBe("Making a Bm copy of “Dark Keys 5”…");
    await vi.waitFor(() => expect(view.state().toast?.text).toBe("Ready — drag “Dark Keys 5” again to drop the Bm copy."));
    expect(calls("renderSound")).toEqual([["5", { soundBpm: 140, targetBpm: 0, semitones: 2 }, "Bm"]]);
    view.downloads.actions.drag(sound("5"), []);
    await vi.waitFor(() => expect(calls("dragFile")).toEqual([["/library/Copies/Dark Keys 5 Bm.wav"]]));
    expect([calls("renderSound").length, calls("startDrag").length]).toEqual([1, 0]);
    view.close();
  });

  test("a made copy the program no longer drags is made again on the next drag", async () => {
    const view = await open({ downloaded: ["5"], play: plays({ pitch: -3 }) });
    natives.renderSound = () => ({ ok: true, path: "/library/Copies/Dark Keys 5 F#m.wav", name: "Dark Keys 5 F#m.wav" });
    natives.dragFile = () => false;
    view.downloads.actions.drag(sound("5"), []);
    await vi.waitFor(() => expect(view.state().toast?.text).toBe("Ready — drag “Dark Keys 5” again to drop the F#m copy."));
    view.downloads.actions.drag(sound("5"), []);
    await vi.waitFor(() => expect(calls("dragFile").length).toBe(1));
    await tick();
    view.downloads.actions.drag(sound("5"), []);
    await vi.waitFor(() => expect(calls("renderSound").length).toBe(2));
    view.close();
  });

  test("a tempo-matched copy refused by the program: the texts, and nothing remembered", async () => {
    const view = await open({ downloaded: ["5"], play: plays({ sync: true }), host: host(120) });
    for (const [error, text] of [["download_first", "Download the sound first."], ["The disk is full.", "The disk is full."]]) {
      natives.renderSound = () => ({ ok: false, error });
      view.downloads.actions.drag(sound("5"), []);
      expect(view.state().toast?.text).toBe("Making a 120 BPM copy of “Dark Keys 5”…");
      await vi.waitFor(() => expect(view.state().toast?.text).toBe(text));
    }
    expect(calls("renderSound")).toEqual([
      ["5", { soundBpm: 140, targetBpm: 120, semitones: 0 }, "120 BPM"],
      ["5", { soundBpm: 140, targetBpm: 120, semitones: 0 }, "120 BPM"],
    ]);
    expect(calls("dragFile")).toEqual([]);
    view.close();
  });
});

describe("revealing a file", () => {
  test.each([
    ["the program shows it", true, true, null],
    ["the file is gone", false, false, "This file is no longer on your computer. Download it again."],
  ])("%s", async (_, shown, stillDownloaded, toast) => {
    const view = await open({ downloaded: ["5"] });
    natives.reveal = () => shown;
    view.downloads.actions.reveal(sound("5"));
    await vi.waitFor(() => expect(calls("reveal")).toEqual([["5"]]));
    await tick();
    await tick();
    expect([view.state().downloaded.has("5"), view.state().toast?.text ?? null]).toEqual([stillDownloaded, toast]);
    view.close();
  });
});

describe("bulk jobs", () => {
  const linksFor = (ids: number[]) => ({ status: 200, body: { links: ids.map((id) => ({ id, url: `https://objects.localhost/o/${id}`, pack: "Midnight Trap", folder: "Loops", fileName: `${id}.wav`, size: 1 })) } });

  test("choosing: the texts and the plans, and no job", async () => {
    const many = Array.from({ length: 21 }, (_, i) => sound(String(i + 1)));
    const cases: [Setup, string | null, string | null][] = [
      [{ shown: many, chosen: many.map((s) => s.id) }, "Download up to 20 sounds at a time — choose fewer.", null],
      [{ shown: [sound("1")], chosen: ["1"], downloaded: ["1"] }, "These sounds are already downloaded.", null],
      [{ plan: false, shown: [sound("1")], chosen: ["1"] }, null, "Downloading sounds needs a plan."],
    ];
    for (const [setup, toast, plans] of cases) {
      const view = await open(setup);
      view.downloads.downloadChosen();
      expect([view.state().toast?.text ?? null, view.state().plansReason, view.jobs(), view.state().panel]).toEqual([toast, plans, [], null]);
      view.close();
    }
  });

  test("the chosen sounds become a stored job that runs, opens the panel and fills the library", async () => {
    const view = await open({ downloaded: ["2"], shown: [sound("1"), sound("2"), sound("3"), sound("4")], chosen: ["3", "1", "2"] });
    server.answers.set("POST /v1/download-links", linksFor([1, 3]));
    view.downloads.downloadChosen();
    const [job] = view.jobs();
    expect([job!.kind, job!.label, job!.ids, job!.total, job!.status, view.state().panel]).toEqual(["sounds", "2 chosen sounds", ["1", "3"], 2, "running", "downloads"]);
    expect(view.saves[0]).toEqual({ heavy: true });
    await vi.waitFor(() => expect(calls("download").length).toBe(2));
    expect(server.seen.map((r) => [r.path, r.body])).toEqual([["/v1/download-links", { ids: [1, 3] }]]);
    emit("1", "done");
    emit("3", "error", "The disk is full.");
    await view.downloads.settled();
    expect([view.jobs()[0]!.status, view.downloads.progress(job!.id)]).toEqual(["done", { done: 1, failed: 1, error: null }]);
    expect(view.session.userData.current()!.library.map((s) => s.id)).toEqual(["1"]);
    expect(view.state().error).toBe("The disk is full.");
    view.close();
  });

  test("“Sync all” needs a plan; with one it walks the library", async () => {
    const refused = await open({ plan: false });
    refused.downloads.syncAll();
    expect([refused.state().plansReason, refused.jobs()]).toEqual(["Downloading needs a plan.", []]);
    refused.close();

    const view = await open({ downloaded: ["9"] });
    server.answers.set("GET /v1/library?after=0", { status: 200, body: { items: [{ id: 8, size: 1 }, { id: 9, size: 1 }], next: null } });
    server.answers.set("POST /v1/download-links", linksFor([8]));
    natives.download = (params) => {
      queueMicrotask(() => emit(String(params[0]), "done"));
      return true;
    };
    view.downloads.syncAll();
    expect([view.jobs()[0]!.kind, view.jobs()[0]!.label, view.state().panel]).toEqual(["sync", "Sync all to this computer", "downloads"]);
    await vi.waitFor(() => expect(view.jobs()[0]!.status).toBe("done"));
    expect([view.jobs()[0]!.total, view.downloads.progress(view.jobs()[0]!.id)]).toEqual([2, { done: 2, failed: 0, error: null }]);
    view.close();
  });

  test("pause cancels the program's queue, resume runs it again, cancel removes it; Clear removes a finished one", async () => {
    const view = await open({ shown: [sound("1"), sound("2")], chosen: ["1"] });
    server.answers.set("POST /v1/download-links", linksFor([1]));
    view.downloads.downloadChosen();
    const id = view.jobs()[0]!.id;
    await vi.waitFor(() => expect(calls("download").length).toBe(1));
    view.downloads.pause(id);
    expect([view.jobs()[0]!.status, view.downloads.activeId()]).toEqual(["paused", null]);
    await vi.waitFor(() => expect(calls("cancelDownloads").length).toBe(1));
    view.downloads.resume(id);
    expect([view.jobs()[0]!.status, view.downloads.activeId()]).toEqual(["running", id]);
    await vi.waitFor(() => expect(calls("download").length).toBe(2));
    view.downloads.cancel(id);
    expect(view.jobs()).toEqual([]);
    await vi.waitFor(() => expect(calls("cancelDownloads").length).toBe(2));

    server.answers.set("POST /v1/download-links", linksFor([2]));
    view.store.dispatch({ type: "choose", ids: ["2"] });
    view.downloads.downloadChosen();
    await vi.waitFor(() => expect(calls("download").length).toBe(3));
    emit("2", "done");
    await vi.waitFor(() => expect(view.jobs()[0]?.status).toBe("done"));
    view.downloads.cancel(view.jobs()[0]!.id);
    expect(view.jobs()).toEqual([]);
    view.close();
  });

  test("a plan_required answer stops the job and opens the plans with the server's message", async () => {
    const view = await open({ plan: false, packs: [], shown: [sound("1")], chosen: ["1"] });
    server.answers.set("POST /v1/download-links", failure(403, "plan_required", "Downloading these sounds needs a plan."));
    view.downloads.downloadChosen();
    await vi.waitFor(() => expect(view.jobs()[0]!.status).toBe("paused"));
    const id = view.jobs()[0]!.id;
    expect([view.state().plansReason, view.downloads.progress(id)?.error, view.refreshes.length]).toEqual([
      "Downloading these sounds needs a plan.", "Downloading these sounds needs a plan.", 1,
    ]);
    view.close();
  });

  test("a closed view's job asks for nothing more", async () => {
    const view = await open({ shown: [sound("1"), sound("2")], chosen: ["1", "2"] });
    let answer!: () => void;
    server.answers.set("POST /v1/download-links", { ...linksFor([1, 2]), wait: new Promise<void>((resolve) => (answer = resolve)) });
    view.downloads.downloadChosen();
    await vi.waitFor(() => expect(server.seen.length).toBe(1));
    view.close();
    answer();
    await tick();
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(calls("download")).toEqual([]);
  });

  test("a stored job (read back as paused) runs once resumed", async () => {
    const job: BulkJob = { id: "j1", kind: "sounds", label: "1 chosen sound", ids: ["4"], total: 1, status: "paused", createdAt: 5 };
    const view = await open({ data: { jobs: [job] } });
    server.answers.set("POST /v1/download-links", linksFor([4]));
    expect(view.downloads.activeId()).toBeNull();
    view.downloads.resume("j1");
    await vi.waitFor(() => expect(calls("download").map((p) => p[0])).toEqual(["4"]));
    view.close();
  });
});
