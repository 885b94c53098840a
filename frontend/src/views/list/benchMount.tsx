// Mounts the sound list alone with made-up sounds: for the speed benchmark of the page and for
// looking at very long lists. Nothing here talks to the program or the backend.
import { createElement } from "react";
import { createRoot } from "react-dom/client";
import { buildSound } from "../../api/records";
import type { AccountRecord, Sound } from "../../types";
import { noSoundActions, type SoundActions } from "../actions/soundActions";
import { ViewStore } from "../state/ViewStore";
import { ViewContext } from "../ViewContext";
import SoundList from "./SoundList";
import { servicesWithoutBackend } from "../servicesWithoutBackend";
import "../views.css";

const keys = ["C", "C#m", "D", "Ebm", "E", "F", "F#m", "G", "Am", "A#", "Bm", ""];

// Sounds with every column filled and peaks of their own, reproducible from the count.
export function syntheticSounds(count: number): Sound[] {
  const sounds: Sound[] = [];
  for (let i = 1; i <= count; i++) {
    const bytes = Array.from({ length: 200 }, (_, j) => Math.round(255 * Math.abs(Math.sin((i * 7 + j) / 9)) * Math.exp(-j / (60 + (i % 140)))));
    const loop = i % 3 !== 0;
    sounds.push(
      buildSound({
        id: i, packId: 1 + (i % 12), packName: `Bench Pack ${1 + (i % 12)}`, name: `${loop ? "loop" : "hit"} ${String(i).padStart(5, "0")}`,
        type: loop ? "loop" : "oneshot", bpm: loop ? 80 + (i % 90) : 0, key: keys[i % keys.length], duration: loop ? 4 + (i % 20) : 0.3 + (i % 7) / 10,
        sampleRate: 44100, channels: 2, size: 200_000 + i * 37, format: "wav", peaks: btoa(String.fromCharCode(...bytes)), category: "Bench / Rows", labels: [],
      })!
    );
  }
  return sounds;
}

const benchAccount: AccountRecord = { announcements: [], app: { latest: "", updateUrl: "" }, email: "bench@velmoranth.invalid", name: "Bench", watermark: false, plan: { active: true, name: null, expiresAt: null } };

export interface MountedList {
  store: ViewStore;
  // Shows another list (for example the same one grown by a page).
  show(sounds: readonly Sound[]): void;
  // The scrolling element, for moving through the list.
  scroller(): HTMLElement | null;
  unmount(): void;
}

export function mountSoundList(element: HTMLElement, sounds: readonly Sound[], actions: Partial<SoundActions> = {}): MountedList {
  const store = new ViewStore(benchAccount, null, () => {});
  const services = servicesWithoutBackend(store, { appVersion: "bench", actions: { ...noSoundActions, ...actions } });
  const root = createRoot(element);
  const show = (list: readonly Sound[]) =>
    root.render(createElement(ViewContext.Provider, { value: services }, createElement(SoundList, { sounds: list, kind: "sounds", loading: false, hasMore: false, emptyText: "" })));
  show(sounds);
  return { store, show, scroller: () => element.querySelector<HTMLElement>('[data-role="sound-list"]'), unmount: () => root.unmount() };
}
