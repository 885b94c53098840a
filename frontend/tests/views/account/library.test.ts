// The library & storage dialog: its texts from the program's answer, and its controller through the
// real bridge with a stand-in program.
import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { beforeEach, describe, expect, test } from "vitest";
import type { LibraryInfo } from "../../../src/types";
import { LibraryController } from "../../../src/views/account/libraryController";
import { libraryDeps } from "../../../src/views/account/libraryDeps";
import { LibraryView } from "../../../src/views/account/LibraryDialog";
import { bytesText, clearedText, libraryTexts } from "../../../src/views/account/libraryTexts";
import { startStandInProgram } from "../../support/standInProgram";

const info = (changes: Partial<LibraryInfo> = {}): LibraryInfo => ({
  path: "/home/ana/Music/Velmoranth",
  defaultPath: "/home/ana/Music/Velmoranth",
  isDefault: true,
  freeBytes: 52 * 1024 ** 3,
  cacheBytes: 3_500_000,
  downloaded: 12,
  queued: 0,
  ...changes,
});

describe("the dialog's texts", () => {
  test.each([
    ["free space known", info(), 3, { free: "52.0 GB", count: "12 sounds", cache: "3.3 MB", canClear: true, showDefault: false }],
    ["free space unknown", info({ freeBytes: -1 }), 0, { free: "—", count: "12 sounds", cache: "3.3 MB", canClear: true, showDefault: false }],
    ["a full drive", info({ freeBytes: 0 }), 0, { free: "0 B", count: "12 sounds", cache: "3.3 MB", canClear: true, showDefault: false }],
    ["the page knows of more downloads", info({ downloaded: 2 }), 40, { free: "52.0 GB", count: "40 sounds", cache: "3.3 MB", canClear: true, showDefault: false }],
    ["one sound", info({ downloaded: 1 }), 0, { free: "52.0 GB", count: "1 sound", cache: "3.3 MB", canClear: true, showDefault: false }],
    ["an empty cache", info({ cacheBytes: 0 }), 0, { free: "52.0 GB", count: "12 sounds", cache: "0 B", canClear: false, showDefault: false }],
    ["a chosen folder", info({ path: "/mnt/samples", isDefault: false }), 0, { free: "52.0 GB", count: "12 sounds", cache: "3.3 MB", canClear: true, showDefault: true }],
  ])("%s", (_name, library, page, expected) => {
    expect(libraryTexts(library, page)).toEqual({ path: library.path, ...expected });
  });

  test.each([
    [-5, "—"],
    [Number.NaN, "—"],
    [0, "0 B"],
    [512, "512 B"],
    [2048, "2 KB"],
  ])("%s bytes read %s", (bytes, text) => {
    expect(bytesText(bytes)).toBe(text);
  });

  test.each([
    [0, "Removed 0 cached previews. They download again when played."],
    [27, "Removed 27 cached previews. They download again when played."],
  ])("clearing %s previews", (removed, text) => {
    expect(clearedText(removed)).toBe(text);
  });
});

describe("the dialog's markup", () => {
  const handlers = { onOpen() {}, onChange() {}, onDefault() {}, onClear() {}, onSync() {} };
  const render = (library: Parameters<typeof LibraryView>[0]["library"]) =>
    renderToStaticMarkup(createElement(LibraryView, { library, pageDownloaded: 0, ...handlers }));

  test("before the program answers every line is there with a dash", () => {
    const html = render({ info: null, busy: false, message: null });
    for (const hook of ["library-path", "library-free", "library-count", "cache-size", "library-open", "library-change", "clear-cache", "sync-all", "library-message"])
      expect(html).toContain(`data-role="${hook}"`);
    expect(html).toContain("Downloads go to");
    expect(html).toContain("Sync all to this computer");
    expect(html).not.toContain("library-default");
  });

  test("the default folder's button only for another folder", () => {
    expect(render({ info: info({ isDefault: false }), busy: false, message: null })).toContain('data-role="library-default"');
    expect(render({ info: info(), busy: false, message: null })).not.toContain('data-role="library-default"');
  });
});

describe("the controller", () => {
  let answers: Record<string, unknown> = {};
  let synced = 0;
  const program = startStandInProgram(["getLibraryInfo", "chooseLibraryFolder", "resetLibraryFolder", "clearPreviewCache", "revealLibrary"], (name) => {
    const answer = answers[name];
    return typeof answer === "function" ? (answer as () => unknown)() : answer;
  });
  const controller = () => new LibraryController(libraryDeps(() => synced++));
  const names = () => program.calls.map((c) => c.name);

  beforeEach(() => {
    program.calls.length = 0;
    synced = 0;
    answers = { getLibraryInfo: info(), revealLibrary: true };
  });

  test("opening reads the library", async () => {
    const library = controller();
    await library.load();
    expect(library.snapshot()).toEqual({ info: info(), busy: false, message: null });
  });

  test.each([
    ["cancelled", { cancelled: true }, info(), null],
    ["a writable folder", { ok: true, info: { ...info(), path: "/mnt/samples", isDefault: false } }, info({ path: "/mnt/samples", isDefault: false }),
      { text: "New downloads go to this folder. Sounds already downloaded stay where they are.", error: false }],
    ["a folder it can't write to", { ok: false, info: info() }, info(), { text: "Velmoranth can't write to that folder. Choose another one.", error: true }],
  ])("changing the folder: %s", async (_name, answer, shown, message) => {
    answers.chooseLibraryFolder = answer;
    const library = controller();
    await library.load();
    await library.change();
    expect(library.snapshot()).toEqual({ info: shown, busy: false, message });
  });

  test("the default folder again", async () => {
    answers.getLibraryInfo = info({ path: "/mnt/samples", isDefault: false });
    answers.resetLibraryFolder = { ok: true, info: info() };
    const library = controller();
    await library.load();
    await library.useDefault();
    expect(library.snapshot().info).toEqual(info());
    expect(names()).toEqual(["getLibraryInfo", "resetLibraryFolder"]);
  });

  test("clearing the cache says how many went and reads the sizes again", async () => {
    let cleared = false;
    answers.clearPreviewCache = () => {
      cleared = true;
      return 27;
    };
    answers.getLibraryInfo = () => info({ cacheBytes: cleared ? 0 : 3_500_000 });
    const library = controller();
    await library.load();
    await library.clearCache();
    expect(names()).toEqual(["getLibraryInfo", "clearPreviewCache", "getLibraryInfo"]);
    expect(library.snapshot()).toEqual({ info: info({ cacheBytes: 0 }), busy: false, message: { text: "Removed 27 cached previews. They download again when played.", error: false } });
  });

  test.each([
    [true, null],
    [false, { text: "The downloads folder could not be opened.", error: true }],
  ])("opening the folder answered %s", async (answer, message) => {
    answers.revealLibrary = answer;
    const library = controller();
    await library.load();
    await library.open();
    expect(names()).toContain("revealLibrary");
    expect(library.snapshot().message).toEqual(message);
  });

  test("one operation at a time: a second click while the chooser is open does nothing", async () => {
    let release: () => void = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    answers.chooseLibraryFolder = async () => {
      await held;
      return { cancelled: true };
    };
    const library = controller();
    await library.load();
    const first = library.change();
    await library.change();
    expect(library.snapshot().busy).toBe(true);
    release();
    await first;
    expect(names().filter((n) => n === "chooseLibraryFolder")).toHaveLength(1);
    expect(library.snapshot().busy).toBe(false);
  });

  test("an answer after the dialog closed changes nothing", async () => {
    let release: () => void = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    answers.getLibraryInfo = async () => {
      await held;
      return info();
    };
    const library = controller();
    const loading = library.load();
    const before = library.snapshot();
    library.close();
    release();
    await loading;
    expect(library.snapshot()).toBe(before);
    expect(before.info).toBeNull();
  });

  test("the full sync goes to the downloads", () => {
    controller().syncAll();
    expect(synced).toBe(1);
  });
});
