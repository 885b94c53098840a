// The instrument page's markup in each mode, from the view's real store and a controller holding pads.
import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, test } from "vitest";
import { buildSound } from "../../../src/api/records";
import type { SamplerMode } from "../../../src/types";
import { InstrumentContext } from "../../../src/views/instrument/InstrumentContext";
import { InstrumentController } from "../../../src/views/instrument/InstrumentController";
import InstrumentPage from "../../../src/views/instrument/InstrumentPage";
import { ViewStore } from "../../../src/views/state/ViewStore";
import { ViewContext, type ViewServices } from "../../../src/views/ViewContext";
import { testAccount } from "../../support/account";
import { TestClock } from "../../support/testClock";

const sound = buildSound({ id: "7", packId: 1, packName: "Midnight Trap", name: "Dark Keys", format: "wav", type: "oneshot", key: "Am" })!;
const nothing = async () => "ok" as const;

function render(mode: SamplerMode, selected: boolean) {
  const store = new ViewStore(testAccount(), null, () => {}, new TestClock());
  store.dispatch({ type: "sampler", state: { mode, keys: false, pads: [] } });
  if (selected) store.dispatch({ type: "select", sound });
  const controller = new InstrumentController({
    natives: { setKeyboardSound: nothing, setPad: nothing, setSamplerMode: nothing, playNote: nothing, startDragMany: async () => true },
    store,
    userData: null,
    userDataChanges: null,
    download: () => {},
    clock: new TestClock(),
  });
  const services = { store, session: null } as unknown as ViewServices;
  return renderToStaticMarkup(
    createElement(ViewContext.Provider, { value: services }, createElement(InstrumentContext.Provider, { value: controller }, createElement(InstrumentPage)))
  );
}

const all = (html: string, pattern: RegExp) => [...html.matchAll(pattern)].map((m) => m[1]);

describe("the instrument page", () => {
  test("keys: 36 keys from 48 with the root marked, the sound bar and the note", () => {
    const html = render("keys", false);
    expect(html).toContain('data-role="instrument" data-mode="keys"');
    const notes = all(html, /data-role="piano-key" data-note="(\d+)"/g).map(Number);
    expect([notes.length, notes[0], notes[35]]).toEqual([36, 48, 83]);
    expect(all(html, /class="piano-key (?:white|black) root"[^>]*data-note="(\d+)"/g)).toEqual(["60"]);
    expect(html).toContain("Sound: none yet");
    expect(html).toMatch(/data-role="use-selected" disabled="">Select a sound first</);
    expect(html).toContain("Computer keys: A W S E D F T G Y H U J K play notes from C3; Z / X change the octave. C3 plays the sound at its own pitch.");
    expect(all(html, /aria-pressed="true"[^>]*>(\w+)</g)).toEqual(["Keys"]);
  });

  test("keys with a selected sound offers to use it", () => {
    expect(render("keys", true)).toMatch(/data-role="use-selected">Use “Dark Keys”</);
  });

  test("kit: sixteen pads, 13 to 16 first, each with its key and note", () => {
    const html = render("kit", true);
    expect(all(html, /data-role="pad" data-pad="(\d+)"/g).map(Number)).toEqual([12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3]);
    expect(html).toContain("Z · C1");
    expect(html).toContain("4 · D#2");
    expect(all(html, /data-role="pad-assign">([^<]+)</g)).toEqual(Array(16).fill("Add selected"));
    for (const role of ["kit-load", "kit-save", "kit-drag", "kit-delete"]) expect(html).toContain(`data-role="${role}"`);
  });

  test("off: the note that MIDI is ignored, and neither piano nor pads", () => {
    const html = render("off", false);
    expect(html).toContain("MIDI from your keyboard and DAW is ignored while this is off.");
    expect(html).not.toContain("piano-key");
    expect(html).not.toContain('data-role="pad"');
  });
});
