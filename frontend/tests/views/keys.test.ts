// Every shortcut of the signed-in view and its exceptions, and the document handler that runs them.
import { describe, expect, test } from "vitest";
import { buildSound } from "../../src/api/records";
import type { AccountRecord, PreviewState, Sound } from "../../src/types";
import { noSoundActions, type SoundActions } from "../../src/views/actions/soundActions";
import { currentSound, keyAction, seekFraction, targetKind, type KeyContext, type KeyPress } from "../../src/views/keys/keyAction";
import { mountKeys } from "../../src/views/keys/keyHandler";
import { ViewStore } from "../../src/views/state/ViewStore";
import type { ViewServices } from "../../src/views/ViewContext";

const page: KeyContext = { target: "page", overlay: false, instrument: false, chosen: 0, panelOpen: false, current: true, currentPreviewed: true, selected: true };
const press = (key: string, mods: Partial<KeyPress> = {}): KeyPress => ({ key, ctrlKey: false, metaKey: false, altKey: false, ...mods });

describe("keyAction", () => {
  test.each<[string, KeyPress, Partial<KeyContext>, unknown]>([
    ["Ctrl+F", press("f", { ctrlKey: true }), {}, { kind: "focusSearch" }],
    ["Ctrl+F with Caps Lock", press("F", { ctrlKey: true }), {}, { kind: "focusSearch" }],
    ["Cmd+F", press("f", { metaKey: true }), {}, { kind: "focusSearch" }],
    ["Ctrl+F while typing", press("f", { ctrlKey: true }), { target: "text" }, { kind: "focusSearch" }],
    ["/", press("/"), {}, { kind: "focusSearch" }],
    ["/ while typing types", press("/"), { target: "text" }, null],
    ["Escape with chosen rows", press("Escape"), { chosen: 3, panelOpen: true }, { kind: "clearChosen" }],
    ["Escape with a panel", press("Escape"), { panelOpen: true }, { kind: "closePanel" }],
    ["Escape with nothing to close", press("Escape"), {}, null],
    ["Escape while typing", press("Escape"), { target: "text", chosen: 2 }, null],
    ["Ctrl+A", press("a", { ctrlKey: true }), {}, { kind: "chooseAll" }],
    ["Ctrl+A while typing selects the text", press("a", { ctrlKey: true }), { target: "text" }, null],
    ["?", press("?"), {}, { kind: "openSettings" }],
    ["L", press("l"), {}, { kind: "like" }],
    ["Shift+L", press("L"), {}, { kind: "like" }],
    ["D", press("d"), {}, { kind: "download" }],
    ["E", press("e"), {}, { kind: "edit" }],
    ["L without a current sound", press("l"), { current: false, currentPreviewed: false, selected: false }, null],
    ["L on the instrument page", press("l"), { instrument: true }, null],
    ["D on the instrument page", press("d"), { instrument: true }, null],
    ["Space on the instrument page still plays", press(" "), { instrument: true }, { kind: "toggle" }],
    ["Ctrl+L is the browser's", press("l", { ctrlKey: true }), {}, null],
    ["Ctrl+D is the browser's", press("d", { ctrlKey: true }), {}, null],
    ["Alt+F is the browser's", press("f", { altKey: true }), {}, null],
    ["Left", press("ArrowLeft"), {}, { kind: "seek", by: -0.1 }],
    ["Right", press("ArrowRight"), {}, { kind: "seek", by: 0.1 }],
    ["Right on a sound that is not previewed", press("ArrowRight"), { currentPreviewed: false }, null],
    ["Down", press("ArrowDown"), {}, { kind: "step", by: 1 }],
    ["Up", press("ArrowUp"), {}, { kind: "step", by: -1 }],
    ["Down without a current sound", press("ArrowDown"), { current: false, currentPreviewed: false, selected: false }, null],
    ["Space", press(" "), {}, { kind: "toggle" }],
    ["Enter", press("Enter"), {}, { kind: "playSelected" }],
    ["Enter while a sound plays but none is selected", press("Enter"), { selected: false }, null],
    ["Space on a button is the button's", press(" "), { target: "button" }, null],
    ["Enter on a button is the button's", press("Enter"), { target: "button" }, null],
    ["L on a button", press("l"), { target: "button" }, { kind: "like" }],
    ["Right on a slider is the slider's", press("ArrowRight"), { target: "control" }, null],
    ["Space in a text field", press(" "), { target: "text" }, null],
    ["L in a text field", press("l"), { target: "text" }, null],
    ["Ctrl+F with a dialog open", press("f", { ctrlKey: true }), { overlay: true }, null],
    ["Space with a menu open", press(" "), { overlay: true }, null],
    ["Escape with a menu open", press("Escape"), { overlay: true, panelOpen: true }, null],
    ["another key", press("x"), {}, null],
    ["Tab", press("Tab"), {}, null],
  ])("%s", (_name, key, context, expected) => {
    expect(keyAction(key, { ...page, ...context })).toEqual(expected);
  });

  test.each<[string, { tagName?: string; type?: string; isContentEditable?: boolean } | null, string]>([
    ["the page", null, "page"],
    ["a div", { tagName: "DIV" }, "page"],
    ["the search", { tagName: "INPUT", type: "search" }, "text"],
    ["a number field", { tagName: "INPUT", type: "number" }, "text"],
    ["a text area", { tagName: "TEXTAREA" }, "text"],
    ["a select", { tagName: "SELECT" }, "text"],
    ["an editable block", { tagName: "DIV", isContentEditable: true }, "text"],
    ["a slider", { tagName: "INPUT", type: "range" }, "control"],
    ["a check box", { tagName: "INPUT", type: "checkbox" }, "control"],
    ["a button", { tagName: "BUTTON" }, "button"],
    ["a link", { tagName: "A" }, "button"],
  ])("%s is %s", (_name, target, kind) => {
    expect(targetKind(target)).toBe(kind);
  });

  const preview = (position: number, length: number): PreviewState => ({ id: "1", playing: true, loading: false, position, length, bpm: 0 });
  test.each([
    [preview(1, 2), 0.1, 0.6],
    [preview(1, 2), -0.1, 0.4],
    [preview(0.1, 2), -0.1, 0],
    [preview(1.95, 2), 0.1, 0.999],
    [preview(0, 0), 0.1, 0.1],
  ])("seeking %j by %d goes to %d", (state, by, fraction) => {
    expect(seekFraction(state, by)).toBeCloseTo(fraction, 9);
  });
});

const sound = (id: string): Sound => buildSound({ id, packId: 1, packName: "Midnight Trap", name: `s${id}`, labels: [] })!;
const playingState = (id: string, playing: boolean): PreviewState => ({ id, playing, loading: false, position: 1, length: 2, bpm: 0 });

test.each([
  ["the playing sound", playingState("1", true), "1"],
  ["the selected one once it stopped", playingState("1", false), "2"],
  ["the selected one while another plays", playingState("9", true), "2"],
])("the current sound is %s", (_name, preview, id) => {
  expect(currentSound(sound("1"), preview, sound("2"))?.id).toBe(id);
});

const me: AccountRecord = { announcements: [], app: { latest: "", updateUrl: "" }, email: "a@example.com", name: "A", watermark: false, plan: { active: true, name: "Pro", expiresAt: null } };

function page2() {
  const store = new ViewStore(me, null, () => {});
  const done: unknown[][] = [];
  const actions: SoundActions = {
    ...noSoundActions,
    togglePlay: (s) => done.push(["togglePlay", s.id]),
    playFromStart: (s) => done.push(["playFromStart", s.id]),
    seek: (s, f) => done.push(["seek", s.id, f]),
    toggleLike: (s) => done.push(["toggleLike", s.id]),
    download: (s) => done.push(["download", s.id]),
  };
  const target = new EventTarget();
  let focused = 0;
  const search = { focus: () => focused++, select: () => {} };
  let overlay = false;
  const doc = Object.assign(target, { querySelector: (q: string) => (q === "[data-role=search]" ? search : overlay ? {} : null) });
  const unmount = mountKeys(doc as never, { store, actions } as unknown as ViewServices);
  const key = (k: string, mods: Partial<KeyPress> = {}) => {
    const event = Object.assign(new Event("keydown", { cancelable: true }), { ...press(k, mods), isComposing: false });
    target.dispatchEvent(event);
    return event.defaultPrevented;
  };
  return { store, done, key, unmount, focused: () => focused, setOverlay: (on: boolean) => (overlay = on) };
}

describe("the document's keys", () => {
  const list = ["1", "2", "3"].map(sound);

  test("run on the list on screen and keep the browser's own use of the key away", () => {
    const p = page2();
    p.store.dispatch({ type: "shownList", sounds: list });
    p.store.dispatch({ type: "select", sound: list[1]! });
    expect(p.key("ArrowDown")).toBe(true);
    expect(p.store.snapshot().selected?.id).toBe("3");
    expect(p.key("ArrowDown")).toBe(true);
    p.store.dispatch({ type: "nowPlaying", sound: list[2]! });
    p.store.dispatch({ type: "previewState", state: { id: "3", playing: true, loading: false, position: 1.5, length: 2, bpm: 0 } });
    expect(p.key(" ")).toBe(true);
    expect(p.key("ArrowLeft")).toBe(true);
    expect(p.key("l")).toBe(true);
    expect(p.key("d")).toBe(true);
    expect(p.key("e")).toBe(true);
    expect(p.key("Enter")).toBe(true);
    expect(p.key("ArrowUp")).toBe(true);
    expect(p.done).toEqual([
      ["playFromStart", "3"],
      ["togglePlay", "3"],
      ["seek", "3", 0.65],
      ["toggleLike", "3"],
      ["download", "3"],
      ["playFromStart", "3"],
      ["playFromStart", "2"],
    ]);
    p.unmount();
  });

  test("choose every row, clear them, open the settings, close the panel, focus the search", () => {
    const p = page2();
    p.store.dispatch({ type: "shownList", sounds: list });
    expect(p.key("a", { ctrlKey: true })).toBe(true);
    expect(p.store.snapshot().chosen).toEqual(["1", "2", "3"]);
    expect(p.key("?")).toBe(true);
    expect(p.store.snapshot().dialog).toEqual({ kind: "settings" });
    p.store.dispatch({ type: "dialog", dialog: null });
    p.store.dispatch({ type: "panel", panel: "downloads" });
    p.key("Escape");
    expect([p.store.snapshot().chosen, p.store.snapshot().panel]).toEqual([[], "downloads"]);
    p.key("Escape");
    expect(p.store.snapshot().panel).toBeNull();
    expect(p.key("Escape")).toBe(false);
    p.key("/");
    p.key("f", { ctrlKey: true });
    expect(p.focused()).toBe(2);
    p.setOverlay(true);
    expect(p.key("a", { ctrlKey: true })).toBe(false);
    p.unmount();
    p.setOverlay(false);
    expect(p.key("/")).toBe(false);
  });
});
