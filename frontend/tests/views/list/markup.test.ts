// The list's, a row's and the detail panel's markup: the hooks the end-to-end road uses and the texts.
import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, test } from "vitest";
import { buildSound } from "../../../src/api/records";
import DetailPanel from "../../../src/views/detail/DetailPanel";
import { SimilarSounds } from "../../../src/views/detail/similarSounds";
import SoundList from "../../../src/views/list/SoundList";
import SoundRow, { type SoundRowProps } from "../../../src/views/list/SoundRow";
import type { RowHandlers } from "../../../src/views/list/rowHandlers";
import { ViewStore } from "../../../src/views/state/ViewStore";
import { ViewContext, type ViewServices } from "../../../src/views/ViewContext";
import type { AccountRecord, Sound } from "../../../src/types";
import { TestClock } from "../../support/testClock";
import { servicesWithoutBackend } from "../../../src/views/servicesWithoutBackend";

const me: AccountRecord = { announcements: [], app: { latest: "", updateUrl: "" }, email: "a@b.c", name: "A", watermark: false, plan: { active: true, name: null, expiresAt: null } };
const peaks = Buffer.from(Array.from({ length: 200 }, (_, i) => i)).toString("base64");
const sound = (id: number, extra: Record<string, unknown> = {}): Sound =>
  buildSound({ id, packId: 4, packName: "Midnight Trap", name: `808 glide ${id}`, type: "loop", bpm: 140, key: "F#m", duration: 7.5, sampleRate: 44100, channels: 2, size: 1_320_000, format: "wav", peaks, category: "Bass / 808", labels: ["dark", "trap"], ...extra })!;

const handlers: RowHandlers = { click() {}, pointerDown() {}, download() {}, reveal() {}, like() {}, menu() {}, seek() {} };

function services(store: ViewStore): ViewServices {
  return servicesWithoutBackend(store, { coverUrl: (id) => `https://cdn.test/packs/${id}/cover` });
}

const withView = (store: ViewStore, element: React.ReactElement) => renderToStaticMarkup(createElement(ViewContext.Provider, { value: services(store) }, element));
const texts = (html: string) => html.split(/<[^>]+>/).map((t) => t.replaceAll("&amp;", "&").trim()).filter((t) => t !== "");
const count = (html: string, part: string) => html.split(part).length - 1;

describe("a row", () => {
  const row = (props: Partial<SoundRowProps>) =>
    renderToStaticMarkup(createElement(SoundRow, { sound: sound(12), index: 3, coverUrl: "https://cdn.test/c", playing: false, fraction: null, selected: false, chosen: false, downloaded: false, progress: undefined, liked: false, handlers, ...props }));

  test("its cells and hooks", () => {
    const html = row({});
    expect(texts(html)).toEqual(["MT", "808 glide 12", "Midnight Trap", "0:08", "F#m", "140", "♡", "⋮"]);
    for (const hook of ['data-role="sound-row"', 'data-sound-id="12"', 'data-role="row-download"', 'data-role="row-like"', 'data-role="row-menu"', 'data-role="waveform"', 'draggable="false"', "top:168px", 'aria-label="Loop"', 'src="https://cdn.test/c"'])
      expect(html).toContain(hook);
    for (const absent of ["data-playing", "data-selected", "data-chosen", "data-downloaded", "progress-ring"]) expect(html).not.toContain(absent);
  });

  test.each([
    ["playing, selected, chosen", { playing: true, fraction: 0.4, selected: true, chosen: true }, ['data-playing="1"', 'data-selected="1"', 'data-chosen="1"'], "♡"],
    ["waiting for its first progress", { progress: -1 }, ['data-role="progress-ring"', 'data-progress="-1"', "spinning"], "♡"],
    ["41% downloaded", { progress: 0.41 }, ['data-progress="0.41"', 'title="41%"'], "♡"],
    ["downloaded and liked", { downloaded: true, liked: true }, ['data-downloaded="1"', 'title="Show file"', 'aria-pressed="true"'], "♥"],
    ["a one-shot without key or tempo", { sound: sound(13, { type: "oneshot", key: "", bpm: 0, duration: 0.4 }) }, ['aria-label="One-shot"'], "♡"],
  ])("%s", (_, props, hooks, heart) => {
    const html = row(props);
    for (const hook of hooks) expect(html).toContain(hook);
    expect(texts(html)).toContain(heart);
  });

  test("the one-shot's texts", () => {
    expect(texts(row({ sound: sound(13, { type: "oneshot", key: "", bpm: 0, duration: 0.4 }) })).slice(1)).toEqual(["808 glide 13", "Midnight Trap", "0:01", "—", "—", "♡", "⋮"]);
  });
});

describe("the list", () => {
  const big = Array.from({ length: 10_000 }, (_, i) => sound(i + 1));
  const list = (store: ViewStore, sounds: Sound[], extra: Record<string, unknown> = {}) =>
    withView(store, createElement(SoundList, { sounds, kind: "sounds", loading: false, hasMore: false, emptyText: "No sounds match these filters.", ...extra }));

  test("10,000 sounds put only the rows in view and six below into the document", () => {
    const store = new ViewStore(me, null, () => {}, new TestClock());
    const html = list(store, big);
    expect(html).toContain('data-role="sound-list"');
    expect(html).toContain('data-count="10000"');
    expect(html).toContain('data-kind="sounds"');
    expect(html).toContain("height:560000px");
    const rows = count(html, 'data-role="sound-row"');
    expect(rows).toBeGreaterThan(6);
    expect(rows).toBeLessThan(40);
    expect(html).toContain('data-sound-id="1"');
    expect(html).not.toContain('data-sound-id="40"');
  });

  test("the header shows the state's sort", () => {
    const store = new ViewStore(me, null, () => {}, new TestClock());
    expect(list(store, big.slice(0, 3))).not.toContain("data-dir");
    store.dispatch({ type: "sort", field: "bpm" });
    let html = list(store, big.slice(0, 3));
    expect(html).toMatch(/data-role="sort-bpm" data-dir="asc"/);
    expect(html).not.toMatch(/data-role="sort-name" data-dir/);
    store.dispatch({ type: "sort", field: "name" });
    store.dispatch({ type: "sort", field: "name" });
    html = list(store, big.slice(0, 3));
    expect(html).toMatch(/data-role="sort-name" data-dir="desc"/);
    expect(texts(html).slice(0, 5)).toEqual(["Filename", "▼", "Time", "Key", "BPM"]);
  });

  test.each([
    ["empty", { sounds: [] }, "No sounds match these filters.", 0],
    ["the first page on its way", { sounds: [], loading: true }, null, 3],
    ["more on its way", { sounds: [sound(1)], loading: true, hasMore: true }, null, 3],
    ["a failed load", { sounds: [], error: "The catalogue could not be reached.", onRetry: () => {} }, "The catalogue could not be reached.", 0],
  ])("%s", (_, extra, message, ghosts) => {
    const store = new ViewStore(me, null, () => {}, new TestClock());
    const html = list(store, extra.sounds, extra);
    expect(count(html, "sound-row ghost")).toBe(ghosts);
    if (message === null) expect(html).not.toContain("list-message");
    else expect(html).toContain(`data-role="list-message">${message}`);
    if ("error" in extra) expect(texts(html)).toContain("Try again");
  });
});

describe("the detail panel", () => {
  const finder = () => new SimilarSounds({ similar: () => new Promise(() => {}), samples: () => new Promise(() => {}) });

  test("nothing selected", () => {
    const store = new ViewStore(me, null, () => {}, new TestClock());
    expect(texts(withView(store, createElement(DetailPanel, { finder: finder() })))).toEqual(["Select a sound to see its details."]);
  });

  test("a selected sound: its facts, hooks and the similar sounds being found", () => {
    const store = new ViewStore(me, null, () => {}, new TestClock());
    store.dispatch({ type: "select", sound: sound(12) });
    const html = withView(store, createElement(DetailPanel, { finder: finder() }));
    for (const hook of ['data-role="detail-panel"', 'data-role="detail-play"', 'data-role="detail-download"', 'data-role="detail-hero"', 'data-role="drag-hint"', 'data-role="waveform"'])
      expect(html).toContain(hook);
    expect(texts(html)).toEqual([
      "MT", "808 glide 12", "Midnight Trap", "Bass / 808", "▶", "Download", "Like", "Edit", "⋮",
      "Bass", "808", "#dark", "#trap",
      "Type", "Loop", "Key", "F#m", "BPM", "140", "Length", "7.50 s", "Format", "WAV · 44.1 kHz · Stereo", "Size", "1.3 MB",
      // The demo account has a plan and automatic download is on by default.
      "⠿", "Play it, then drag into your DAW",
      "Similar sounds", "Finding similar sounds…",
    ]);
  });

  test.each([
    ["downloading, no value yet", (s: ViewStore) => s.dispatch({ type: "awaitDrag", id: "12" }), -1, "Downloading…"],
    ["downloading 37%", () => {}, 0.37, "37%"],
  ])("%s", (_, extra, progress, text) => {
    const store = new ViewStore(me, null, () => {}, new TestClock());
    store.dispatch({ type: "select", sound: sound(12) });
    store.dispatch({ type: "downloadState", state: { id: "12", status: "progress", progress, message: "" } });
    extra(store);
    expect(texts(withView(store, createElement(DetailPanel, { finder: finder() })))).toContain(text);
  });

  test("downloaded: Show file, the hint says it is ready, and remembered similar sounds are rows", async () => {
    const store = new ViewStore(me, null, () => {}, new TestClock());
    store.dispatch({ type: "select", sound: sound(12) });
    store.dispatch({ type: "downloads", ids: ["12"] });
    const known = new SimilarSounds({ similar: async () => ({ samples: [sound(20), sound(21)], ready: true }), samples: async () => ({ samples: [], hasMore: false, didYouMean: null }) });
    await known.find(sound(12));
    const html = withView(store, createElement(DetailPanel, { finder: known }));
    const shown = texts(html);
    expect(shown).toContain("Show file");
    expect(shown).toContain("Ready — drag into your DAW");
    expect(html).toMatch(/data-role="similar"/);
    expect(count(html, 'data-role="sound-row"')).toBe(2);
    expect(html).toContain('data-sound-id="21"');
  });
});
