// The filter bar: how each control changes the filters, how the change lands in the current history
// entry, and the bar's markup for filters set in several ways.
import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, test } from "vitest";
import { buildPack } from "../../src/api/records";
import { repairFilters } from "../../src/stored/windowPlace";
import type { AccountRecord, Filters, HistoryEntry, WindowPlace } from "../../src/types";
import { noDownloadActions, noLibraryActions, noPreviewActions } from "../../src/views/actions/soundActions";
import FilterBar from "../../src/views/filters/FilterBar";
import { bpmIgnored, changedFilters, type FilterChange } from "../../src/views/filters/filterChoices";
import { ViewStore } from "../../src/views/state/ViewStore";
import { ViewContext, type ViewServices } from "../../src/views/ViewContext";
import { TestClock } from "../support/testClock";

const me: AccountRecord = {
  announcements: [],
  app: { latest: "", updateUrl: "" },
  email: "ana@example.com",
  name: "Ana Lima",
  watermark: false,
  plan: { active: true, name: "Pro", expiresAt: null },
};
const filters = (fields: Partial<Filters> = {}): Filters => ({ ...repairFilters(undefined), ...fields });

describe("a control's change", () => {
  test.each<[string, Partial<Filters>, FilterChange, Partial<Filters>]>([
    ["type", {}, { field: "type", value: "loop" }, { type: "loop" }],
    ["a type that is none of the three reads as all", { type: "loop" }, { field: "type", value: "drums" }, { type: "all" }],
    ["a key", {}, { field: "key", value: "F#m" }, { key: "F#m" }],
    ["a flat key is kept as its sharp name", {}, { field: "key", value: "Bbm" }, { key: "A#m" }],
    ["another key keeps compatible on", { key: "Am", compatible: "1" }, { field: "key", value: "C" }, { key: "C", compatible: "1" }],
    ["any key turns compatible off", { key: "Am", compatible: "1" }, { field: "key", value: "" }, { key: "", compatible: "" }],
    ["compatible with a key", { key: "Am" }, { field: "compatible", on: true }, { key: "Am", compatible: "1" }],
    ["compatible without a key stays off", {}, { field: "compatible", on: true }, { compatible: "" }],
    ["compatible off", { key: "Am", compatible: "1" }, { field: "compatible", on: false }, { key: "Am", compatible: "" }],
    ["a BPM text is kept as typed", {}, { field: "bpmMin", value: "9x" }, { bpmMin: "9x" }],
    ["a BPM text is cut to 6 characters", {}, { field: "bpmMax", value: "12345678" }, { bpmMax: "123456" }],
    ["exclude is cut to 60 characters", {}, { field: "exclude", value: "w".repeat(70) }, { exclude: "w".repeat(60) }],
    ["a category", {}, { field: "category", value: "Drums / Kicks" }, { category: "Drums / Kicks" }],
    ["a pack", {}, { field: "packId", value: "12" }, { packId: "12" }],
    ["the tag chip cleared", { tag: "dark" }, { field: "tag", value: "" }, { tag: "" }],
  ])("%s", (_name, before, change, after) => {
    expect(changedFilters(filters(before), change)).toEqual(filters(after));
  });

  test.each([
    ["", false], ["120", false], [" 90 ", false], ["1", false], ["999", false],
    ["0", true], ["1000", true], ["abc", true], ["12.5", true], ["-5", true],
  ])("the BPM text %j is ignored: %s", (text, ignored) => {
    expect(bpmIgnored(text)).toBe(ignored);
  });
});

describe("the current entry's filters", () => {
  const likes: HistoryEntry = { view: { kind: "likes" }, filters: filters() };
  const sounds: HistoryEntry = { view: { kind: "sounds" }, filters: filters({ type: "loop" }) };
  const place: WindowPlace = { account: me.email, history: { entries: [likes, sounds], index: 1 }, query: "808", sort: { field: "name", ascending: true }, selected: null, nowPlaying: null };

  test("change in place: no new entry, the others untouched, the chosen set cleared, the place written", () => {
    const written: WindowPlace[] = [];
    const store = new ViewStore(me, place, (p) => written.push(p), new TestClock());
    store.dispatch({ type: "choose", ids: ["1", "2"] });
    const chosen = filters({ type: "loop", key: "Am", compatible: "1" });
    store.dispatch({ type: "filters", filters: chosen });
    const state = store.snapshot();
    expect(state.history).toEqual({ entries: [likes, { ...sounds, filters: chosen }], index: 1 });
    expect([state.chosen, state.query, state.sort.field]).toEqual([[], "808", "name"]);
    expect(written.at(-1)!.history.entries[1]!.filters).toEqual(chosen);
    // Back and forward bring the entry with its filters.
    store.dispatch({ type: "back" });
    store.dispatch({ type: "forward" });
    expect(store.snapshot().history.entries[1]!.filters).toEqual(chosen);
  });

  test("the same filters again change nothing", () => {
    const store = new ViewStore(me, place, () => {}, new TestClock());
    store.dispatch({ type: "choose", ids: ["1"] });
    const before = store.snapshot();
    store.dispatch({ type: "filters", filters: filters({ type: "loop" }) });
    expect(store.snapshot()).toBe(before);
  });
});

describe("the bar's markup", () => {
  function markup(chosen: Filters, showPack: boolean, showCategory = true): string {
    const entry: HistoryEntry = { view: { kind: "sounds" }, filters: chosen };
    const store = new ViewStore(me, { account: me.email, history: { entries: [entry], index: 0 }, query: "", sort: { field: "recent", ascending: false }, selected: null, nowPlaying: null }, () => {}, new TestClock());
    store.dispatch({ type: "categories", categories: ["Drums / Kicks", "Keys"] });
    store.dispatch({ type: "packChoices", packs: [buildPack({ id: 9, name: "Velvet Chords" })!, buildPack({ id: 3, name: "Aurora" })!] });
    const services = {
      store,
      session: null,
      actions: { ...noPreviewActions, ...noDownloadActions, ...noLibraryActions },
    } as unknown as ViewServices;
    return renderToStaticMarkup(createElement(ViewContext.Provider, { value: services }, createElement(FilterBar, { showPack, showCategory })));
  }
  const selected = (html: string, role: string) => {
    const select = new RegExp(`<select[^>]*data-role="${role}"[^>]*>(.*?)</select>`).exec(html)?.[1] ?? "";
    return /<option value="([^"]*)" selected="">/.exec(select)?.[1];
  };
  const options = (html: string, role: string) =>
    [...(new RegExp(`<select[^>]*data-role="${role}"[^>]*>(.*?)</select>`).exec(html)?.[1] ?? "").matchAll(/<option value="([^"]*)"/g)].map((m) => m[1]);
  const input = (html: string, role: string) => new RegExp(`<input[^>]*data-role="${role}"[^>]*>`).exec(html)?.[0] ?? "";

  test("nothing set", () => {
    const html = markup(filters(), true);
    expect([selected(html, "filter-type"), selected(html, "filter-key"), selected(html, "filter-category"), selected(html, "filter-pack")]).toEqual(["all", "", "", ""]);
    expect(options(html, "filter-type")).toEqual(["all", "loop", "oneshot"]);
    expect(options(html, "filter-key")).toEqual(["", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B",
      "Cm", "C#m", "Dm", "D#m", "Em", "Fm", "F#m", "Gm", "G#m", "Am", "A#m", "Bm"]);
    expect(options(html, "filter-category")).toEqual(["", "Drums / Kicks", "Keys"]);
    expect(options(html, "filter-pack")).toEqual(["", "3", "9"]);
    expect(input(html, "filter-compatible")).toContain("disabled");
    expect(input(html, "filter-exclude")).toContain('maxLength="60"');
    expect(html).not.toContain('data-role="filter-tag"');
    expect(html).not.toContain("aria-invalid");
  });

  test("everything set, some of it from elsewhere", () => {
    const html = markup(filters({ type: "oneshot", key: "Db", compatible: "1", bpmMin: "abc", bpmMax: "140", category: "Vocals / Chops", packId: "77", exclude: "vinyl", tag: "dark" }), true);
    expect([selected(html, "filter-type"), selected(html, "filter-key"), selected(html, "filter-category"), selected(html, "filter-pack")]).toEqual(["oneshot", "C#", "Vocals / Chops", "77"]);
    expect(options(html, "filter-category")).toEqual(["", "Drums / Kicks", "Keys", "Vocals / Chops"]);
    expect(html).toContain(">Pack 77</option>");
    expect(input(html, "filter-compatible")).toMatch(/checked=""/);
    expect(input(html, "filter-compatible")).not.toContain("disabled");
    expect(input(html, "filter-bpm-min")).toMatch(/aria-invalid="true".*value="abc"/);
    expect(input(html, "filter-bpm-max")).not.toContain("aria-invalid");
    expect(input(html, "filter-bpm-max")).toContain('value="140"');
    expect(input(html, "filter-exclude")).toContain('value="vinyl"');
    expect(html).toMatch(/data-role="filter-tag">#dark<button[^>]*aria-label="Clear #dark"/);
  });

  test("no pack filter where the pack is the page", () => {
    const html = markup(filters({ packId: "9" }), false);
    expect(html).not.toContain('data-role="filter-pack"');
    expect(html).toContain('data-role="filter-category"');
  });

  test("no category choice beside the pack page's own category tabs", () => {
    const html = markup(filters(), false, false);
    expect(html).not.toContain('data-role="filter-category"');
    expect(html).toContain('data-role="filter-key"');
  });
});
