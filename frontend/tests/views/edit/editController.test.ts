// The edit dialog's saving, dragging and showing of the copy, through the real wrapper and JUCE's
// page-side library to a stand-in of the program.
import { beforeEach, describe, expect, test, vi } from "vitest";
import { buildSound } from "../../../src/api/records";
import * as native from "../../../src/native/wrapper";
import { EditController, type EditStatus } from "../../../src/views/edit/editController";
import { startingChoice, type EditChoice, type TempoMatch } from "../../../src/views/edit/editRules";
import { startStandInProgram } from "../../support/standInProgram";

type Natives = Record<string, (params: unknown[]) => unknown>;
let natives: Natives = {};
const program = startStandInProgram(["renderSound", "dragFile", "revealFile"], (name, params) => natives[name]?.(params) ?? null);
const calls = (name: string) => program.calls.filter((c) => c.name === name).map((c) => c.params);

const sound = buildSound({ id: 42, packId: 1, packName: "Midnight Trap", name: "Dark Keys", format: "wav", type: "loop", bpm: 90, duration: 4.2 })!;
const LENGTH = 4.2;
const none: TempoMatch = { soundBpm: 0, projectBpm: 0 };
const path = "/lib/Edited/Dark Keys (edit).wav";
const unchanged = { start: 0, end: 0, reverse: false, semitones: 0, soundBpm: 0, targetBpm: 0, fadeIn: 0, fadeOut: 0, normalize: false };

beforeEach(() => {
  program.calls.length = 0;
  natives = {
    renderSound: ([, , name]) => ({ ok: true, path: `/lib/Edited/Dark Keys (${String(name)}).wav`, name: `Dark Keys (${String(name)}).wav` }),
    dragFile: () => true,
    revealFile: () => true,
  };
});

function open() {
  const gone: string[] = [];
  const controller = new EditController(
    { renderSound: native.renderSound, dragFile: native.dragFile, revealFile: native.revealFile, notDownloaded: (id) => gone.push(id) },
    sound
  );
  const seen: EditStatus[] = [];
  controller.subscribe(() => seen.push(controller.snapshot()));
  const settled = () => vi.waitFor(() => expect(controller.snapshot().saving).toBe(false));
  return { controller, gone, seen, settled };
}

async function saved(edit: EditChoice = startingChoice(LENGTH), match = none) {
  const opened = open();
  opened.controller.save(edit, LENGTH, match);
  expect(opened.controller.snapshot().saving).toBe(true);
  await opened.settled();
  return opened;
}

describe("saving the edited copy", () => {
  test("an edit with no change renders the whole sound and is named edit", async () => {
    const { controller, seen } = await saved();
    expect(calls("renderSound")).toEqual([["42", unchanged, "edit"]]);
    expect(controller.snapshot()).toEqual({ saving: false, error: null, saved: { name: "edit", fileName: "Dark Keys (edit).wav", path } });
    expect(seen.map((s) => s.saving)).toEqual([true, false]);
  });

  test("the whole option set goes with the name made of it", async () => {
    const edit = { ...startingChoice(LENGTH), start: 0.5, semitones: 3, fadeInMs: 20, fadeOutMs: 1500, reverse: true, normalize: true, matchTempo: true };
    const { controller } = await saved(edit, { soundBpm: 90, projectBpm: 128 });
    expect(calls("renderSound")).toEqual([
      ["42", { start: 0.5, end: 0, reverse: true, semitones: 3, soundBpm: 90, targetBpm: 128, fadeIn: 0.02, fadeOut: 1.5, normalize: true }, "128 BPM +3 st rev cut"],
    ]);
    expect(controller.snapshot().saved?.name).toBe("128 BPM +3 st rev cut");
  });

  test("a second press while the program renders asks for nothing more", async () => {
    const { controller, settled } = open();
    controller.save(startingChoice(LENGTH), LENGTH, none);
    controller.save(startingChoice(LENGTH), LENGTH, none);
    await settled();
    expect(calls("renderSound").length).toBe(1);
  });

  test.each<[string, unknown, string, string[]]>([
    ["download_first", { ok: false, error: "download_first" }, "Download this sound first — edits start from the full-quality original.", ["42"]],
    ["bad_request", { ok: false, error: "bad_request" }, "Something went wrong. Please try again.", []],
    ["the program's own text", { ok: false, error: "Could not save /lib/Edited/Dark Keys (edit).wav" }, "Could not save /lib/Edited/Dark Keys (edit).wav", []],
    ["the program's own text", { ok: false, error: "Nothing left to save — check the start and end." }, "Nothing left to save — check the start and end.", []],
    ["a success without a file", { ok: true, path: "" }, "Something went wrong. Please try again.", []],
    ["no answer", null, "Something went wrong. Please try again.", []],
  ])("%s: the error line reads as it should", async (_, answer, text, forgotten) => {
    natives.renderSound = () => answer;
    const { controller, gone } = await saved();
    expect(controller.snapshot()).toEqual({ saving: false, saved: null, error: text });
    // A missing original makes the view forget the download, so the dialog offers it again.
    expect(gone).toEqual(forgotten);
  });

  test("the download that was missing clears its error", async () => {
    natives.renderSound = () => ({ ok: false, error: "download_first" });
    const { controller } = await saved();
    controller.downloadArrived();
    expect(controller.snapshot()).toEqual({ saving: false, saved: null, error: null });
  });

  test("a new save clears the last error", async () => {
    natives.renderSound = () => ({ ok: false, error: "bad_request" });
    const { controller, settled } = await saved();
    natives.renderSound = () => ({ ok: true, path, name: "Dark Keys (edit).wav" });
    controller.save(startingChoice(LENGTH), LENGTH, none);
    expect(controller.snapshot().error).toBeNull();
    await settled();
    expect(controller.snapshot().saved?.path).toBe(path);
  });

  test("an answer after the dialog closed changes nothing", async () => {
    const { controller, seen } = open();
    controller.save(startingChoice(LENGTH), LENGTH, none);
    controller.stop();
    await vi.waitFor(() => expect(calls("renderSound").length).toBe(1));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(controller.snapshot().saved).toBeNull();
    expect(seen.length).toBe(1);
  });

  test("a dialog shown again (the page's development mode mounts twice) saves again", async () => {
    const { controller, settled } = open();
    controller.stop();
    controller.start();
    controller.save(startingChoice(LENGTH), LENGTH, none);
    await settled();
    expect(controller.snapshot().saved?.name).toBe("edit");
  });
});

describe("the saved copy", () => {
  test("Drag into DAW and Show file use the returned path", async () => {
    natives.renderSound = () => ({ ok: true, path: "/lib/Edited/Dark Keys (edit) 2.wav", name: "Dark Keys (edit) 2.wav" });
    const { controller } = await saved();
    controller.drag();
    controller.reveal();
    await vi.waitFor(() => expect(calls("revealFile").length).toBe(1));
    expect([calls("dragFile"), calls("revealFile")]).toEqual([[["/lib/Edited/Dark Keys (edit) 2.wav"]], [["/lib/Edited/Dark Keys (edit) 2.wav"]]]);
    expect(controller.snapshot().error).toBeNull();
  });

  test("nothing is dragged or shown before a copy is saved", async () => {
    const { controller } = open();
    controller.drag();
    controller.reveal();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect([calls("dragFile").length, calls("revealFile").length]).toEqual([0, 0]);
  });

  test("a copy the program can no longer show is gone from the dialog", async () => {
    natives.revealFile = () => false;
    const { controller } = await saved();
    controller.reveal();
    await vi.waitFor(() => expect(controller.snapshot().saved).toBeNull());
    expect(controller.snapshot().error).toBe("This edited copy is no longer on your computer — save it again.");
  });

  test("a drag that did not start keeps the copy", async () => {
    natives.dragFile = () => false;
    const { controller } = await saved();
    controller.drag();
    await vi.waitFor(() => expect(calls("dragFile").length).toBe(1));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(controller.snapshot().saved?.path).toBe(path);
    expect(controller.snapshot().error).toBeNull();
  });
});
