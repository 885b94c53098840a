// The list's small rules: its texts, the header's sort, the chosen set, the press that becomes a
// drag, and the ⋮ menu's entries.
import { describe, expect, test } from "vitest";
import { buildSound } from "../../../src/api/records";
import { initialViewState, viewReducer } from "../../../src/views/state/viewState";
import { chosenAfter, clickKind } from "../../../src/views/list/chooseRows";
import { menuItems } from "../../../src/views/list/menuItems";
import { PressDrag } from "../../../src/views/list/pressDrag";
import { categoryParts, formatText, lengthText, sizeText, timeText } from "../../../src/views/list/soundTexts";
import type { AccountRecord, Sort } from "../../../src/types";

const me: AccountRecord = { announcements: [], app: { latest: "", updateUrl: "" }, email: "a@b.c", name: "A", watermark: false, plan: { active: true, name: null, expiresAt: null } };
const sound = (id: string) => buildSound({ id, packId: 1, packName: "P", name: `s${id}` })!;

describe("texts", () => {
  test.each([
    [0, "0:00"], [0.3, "0:01"], [1.49, "0:01"], [59.6, "1:00"], [61, "1:01"], [600, "10:00"], [Number.NaN, "0:00"],
  ])("time of %f s", (seconds, text) => expect(timeText(seconds)).toBe(text));

  test.each([[0.42, "0.42 s"], [9.994, "9.99 s"], [12, "0:12"], [95, "1:35"]])("length of %f s", (seconds, text) => expect(lengthText(seconds)).toBe(text));

  test.each([
    [0, "—"], [900, "900 B"], [2048, "2 KB"], [862_000, "842 KB"], [5_347_737, "5.1 MB"], [3 * 1024 ** 3, "3.0 GB"],
  ])("size of %i bytes", (bytes, text) => expect(sizeText(bytes)).toBe(text));

  test.each([
    [{ format: "wav", sampleRate: 44100, channels: 2 }, "WAV · 44.1 kHz · Stereo"],
    [{ format: "aiff", sampleRate: 48000, channels: 1 }, "AIFF · 48.0 kHz · Mono"],
    [{ format: "flac", sampleRate: 96000, channels: 6 }, "FLAC · 96.0 kHz · 6 channels"],
    [{ format: "wav", sampleRate: 0, channels: 0 }, "WAV"],
    [{ format: "", sampleRate: 0, channels: 0 }, "—"],
  ])("format %j", (s, text) => expect(formatText(s)).toBe(text));

  test("category chips", () => {
    expect(categoryParts("Drums / Kicks")).toEqual(["Drums", "Kicks"]);
    expect(categoryParts("")).toEqual([]);
  });
});

describe("sorting by a header", () => {
  const start = (sort: Sort) => ({ ...initialViewState(me, null), sort });
  test.each([
    ["the default order, then Filename", { field: "recent", ascending: false }, "name", { field: "name", ascending: true }],
    ["Filename again flips it", { field: "name", ascending: true }, "name", { field: "name", ascending: false }],
    ["and back", { field: "name", ascending: false }, "name", { field: "name", ascending: true }],
    ["BPM after Filename", { field: "name", ascending: false }, "bpm", { field: "bpm", ascending: true }],
    ["BPM again", { field: "bpm", ascending: true }, "bpm", { field: "bpm", ascending: false }],
  ] as const)("%s", (_, sort, field, expected) => {
    expect(viewReducer(start(sort), { type: "sort", field }).sort).toEqual(expected);
  });
});

describe("the chosen set", () => {
  const ids = ["1", "2", "3", "4", "5"];
  test.each([
    ["a plain click leaves it and sets the anchor", ["2"], "4", null, "plain", ["2"], "4"],
    ["Ctrl adds a row", ["2"], "4", "2", "toggle", ["2", "4"], "4"],
    ["Ctrl takes it out again", ["2", "4"], "4", "2", "toggle", ["2"], "4"],
    ["Shift takes the range down from the anchor", ["2"], "4", "2", "range", ["2", "3", "4"], "2"],
    ["Shift takes the range up from the anchor", [], "1", "3", "range", ["1", "2", "3"], "3"],
    ["Shift without an anchor takes the row", ["5"], "3", null, "range", ["3"], "3"],
    ["Shift from a row no longer listed", [], "3", "9", "range", ["3"], "3"],
  ] as const)("%s", (_, chosen, clicked, anchor, kind, expected, nextAnchor) => {
    expect(chosenAfter(chosen, ids, clicked, anchor, kind)).toEqual({ chosen: expected, anchor: nextAnchor });
  });

  test.each([
    [{ ctrlKey: false, metaKey: false, shiftKey: false }, "plain"],
    [{ ctrlKey: true, metaKey: false, shiftKey: false }, "toggle"],
    [{ ctrlKey: false, metaKey: true, shiftKey: false }, "toggle"],
    [{ ctrlKey: true, metaKey: false, shiftKey: true }, "range"],
  ])("keys %j", (keys, kind) => expect(clickKind(keys)).toBe(kind));
});

describe("a press becomes a drag", () => {
  test.each([
    ["4 px is no drag", 0, [[4, 0, 1]], [false], false],
    ["5 px is", 0, [[3, 4, 1]], [true], true],
    ["once per press", 0, [[6, 0, 1], [20, 0, 1], [40, 0, 1]], [true, false, false], true],
    ["not with the secondary button", 2, [[20, 0, 2]], [false], false],
    ["not once the button was let go", 0, [[20, 0, 0], [30, 0, 1]], [false, false], false],
  ] as const)("%s", (_, button, moves, starts, clickSwallowed) => {
    const press = new PressDrag();
    press.down(100, 100, button);
    expect(moves.map(([dx, dy, buttons]) => press.move(100 + dx, 100 + dy, buttons))).toEqual(starts);
    press.up();
    expect(press.takeClickAfterDrag()).toBe(clickSwallowed);
    expect(press.takeClickAfterDrag()).toBe(false);
  });
});

describe("the ⋮ menu", () => {
  const collections = [
    { id: "c1", name: "Intro ideas", samples: [sound("7")] },
    { id: "c2", name: "Drops", samples: [] },
  ];
  const labels = (input: Parameters<typeof menuItems>[0]) => menuItems(input).map((i) => `${i.action}:${i.label}${i.disabled ? " (off)" : ""}`);
  test.each([
    ["not downloaded, in a collection elsewhere", { downloaded: false, downloading: false, liked: false, currentCollection: null },
      ["download:Download", "like:Like", "collection-add:Add to Drops", "keys:Play on the keys", "kit:Add to the kit", "edit:Edit", "report:Report"]],
    ["downloaded and liked, shown in its collection", { downloaded: true, downloading: false, liked: true, currentCollection: "c1" },
      ["reveal:Show file", "like:Unlike", "collection-remove:Remove from Intro ideas", "collection-add:Add to Drops", "keys:Play on the keys", "kit:Add to the kit", "edit:Edit", "report:Report"]],
    ["downloading", { downloaded: false, downloading: true, liked: false, currentCollection: "c2" },
      ["download:Downloading… (off)", "like:Like", "collection-add:Add to Drops", "keys:Play on the keys", "kit:Add to the kit", "edit:Edit", "report:Report"]],
  ])("%s", (_, flags, expected) => expect(labels({ soundId: "7", collections, ...flags })).toEqual(expected));
});
