// The sampler as the page drives it: the keyboard sound and the sixteen pads, assignments waiting for
// their download, the kits in the user data, and the notes held down on screen or on the keyboard.
import { fireAndForget } from "../../native/fireAndForget";
import type { Clock } from "../../stored/clock";
import { makeId } from "../../stored/ids";
import { currentKitId, currentKitName, userDataLimits } from "../../stored/userDataRepair";
import { currentEntry } from "../../browse/history";
import { repairFilters } from "../../stored/windowPlace";
import type { Kit, SamplerMode, SamplerState, Sound, SoundSlotAnswer, UserData } from "../../types";
import type { InstrumentActions } from "../actions/soundActions";
import type { UserDataAccess } from "../downloads/downloadController";
import { soundIsFree } from "../downloads/packAccess";
import type { ViewStore } from "../state/ViewStore";
import type { ViewAction } from "../state/viewState";
import { clampOctave, noteVelocity, padCount } from "./instrumentKeys";
import * as texts from "./instrumentTexts";

export interface InstrumentNatives {
  setKeyboardSound(id: string): Promise<SoundSlotAnswer>;
  setPad(index: number, id: string): Promise<SoundSlotAnswer>;
  setSamplerMode(mode: SamplerMode): Promise<unknown>;
  playNote(note: number, velocity: number, on: boolean): Promise<unknown>;
  startDragMany(ids: string[]): Promise<boolean>;
}

export interface InstrumentDeps {
  natives: InstrumentNatives;
  store: ViewStore;
  userData: UserDataAccess | null;
  userDataChanges: ((listener: () => void) => () => void) | null;
  // The view's own download of one sound (its plan rules, its ring, its events).
  download(sound: Sound): void;
  clock: Clock;
}

export interface InstrumentState {
  keyboardSound: Sound | null;
  pads: readonly (Sound | null)[];
  octave: number;
  held: ReadonlySet<number>;
  message: string | null;
}

type Target = "keys" | number;

interface Pending {
  sound: Sound;
  target: Target;
  // Said where the user is when it lands: the menu's "Add to the kit".
  announce: boolean;
}

const emptyPads = (): (Sound | null)[] => Array.from({ length: padCount }, () => null);
const newProcessor: SamplerState = { mode: "keys", keys: false, pads: Array.from({ length: padCount }, () => false) };
const logged = (operation: string) => (error: unknown) => console.error(`Velmoranth: ${operation} failed`, error);

// The user's kits with "current-kit" holding the pads; a missing one goes first, where the limit
// on kits never cuts it off.
export function withCurrentKit(kits: readonly Kit[], pads: readonly (Sound | null)[]): Kit[] {
  const current: Kit = { id: currentKitId, name: currentKitName, pads: [...pads] };
  return kits.some((k) => k.id === currentKitId) ? kits.map((k) => (k.id === currentKitId ? current : k)) : [current, ...kits];
}

const padsOfKit = (kit: Kit): (Sound | null)[] => [...kit.pads.slice(0, padCount), ...emptyPads()].slice(0, padCount);
const samePads = (a: readonly (Sound | null)[], b: readonly (Sound | null)[]) => a.every((p, i) => (p?.id ?? null) === (b[i]?.id ?? null));

export const savedKits = (data: UserData | null): Kit[] => (data?.kits ?? []).filter((k) => k.id !== currentKitId);

export class InstrumentController {
  private state: InstrumentState = { keyboardSound: null, pads: emptyPads(), octave: 0, held: new Set(), message: null };
  private readonly listeners = new Set<() => void>();
  private readonly pending = new Map<string, Pending>();
  // Which note each pointer or computer key holds, so that its release ends that note.
  private readonly sources = new Map<string, number>();
  private stops: (() => void)[] = [];
  private padsChanged = false;
  private live: { on: boolean } = { on: false };

  readonly actions: InstrumentActions = {
    playOnKeys: (sound) => this.playOnKeys(sound),
    addToKit: (sound) => this.addToKit(sound),
  };

  constructor(private readonly deps: InstrumentDeps) {}

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly snapshot = (): InstrumentState => this.state;

  start(): void {
    this.stop();
    this.live = { on: true };
    this.stops.push(this.deps.store.watch((action) => this.onViewAction(action)));
    const changes = this.deps.userDataChanges;
    if (changes) this.stops.push(changes(() => this.restore()));
    this.restore();
  }

  // The view closes: nothing on the way lands any more, and no note stays on.
  stop(): void {
    this.releaseAll(0);
    this.live.on = false;
    this.pending.clear();
    for (const stop of this.stops.splice(0)) stop();
  }

  mode(): SamplerMode {
    return (this.deps.store.snapshot().sampler ?? newProcessor).mode;
  }

  setMode(mode: SamplerMode): void {
    this.releaseAll(noteVelocity);
    this.sendMode(mode);
  }

  shiftOctave(by: number): void {
    const octave = clampOctave(this.state.octave + by);
    if (octave !== this.state.octave) this.change({ octave });
  }

  // ---- Playing: the native first, the page's lit keys after ----

  noteOn(source: string, note: number): void {
    if (this.sources.has(source) || this.state.held.has(note) || this.mode() === "off") return;
    fireAndForget("playNote", this.deps.natives.playNote(note, noteVelocity, true));
    this.sources.set(source, note);
    this.change({ held: new Set([...this.state.held, note]) });
  }

  noteOff(source: string): void {
    const note = this.sources.get(source);
    if (note === undefined) return;
    fireAndForget("playNote", this.deps.natives.playNote(note, noteVelocity, false));
    this.sources.delete(source);
    const held = new Set(this.state.held);
    held.delete(note);
    this.change({ held });
  }

  // Focus lost (velocity of a release) or the page left (0).
  releaseAll(velocity: number): void {
    if (this.state.held.size === 0) return;
    for (const note of this.state.held) fireAndForget("playNote", this.deps.natives.playNote(note, velocity, false));
    this.sources.clear();
    this.change({ held: new Set() });
  }

  // ---- Assigning ----

  useSelected(): void {
    const sound = this.deps.store.snapshot().selected;
    if (sound !== null) void this.assign(sound, "keys", false, false);
  }

  assignSelectedToPad(pad: number): void {
    const sound = this.deps.store.snapshot().selected;
    if (sound !== null) void this.assign(sound, pad, false, false);
  }

  clearPad(pad: number): void {
    this.dropPendingFor(pad);
    this.deps.natives.setPad(pad, "").catch(logged("setPad"));
    this.fillPad(pad, null);
  }

  private playOnKeys(sound: Sound): void {
    const { store } = this.deps;
    if (currentEntry(store.snapshot().history).view.kind !== "instrument") {
      store.dispatch({ type: "open", entry: { view: { kind: "instrument" }, filters: repairFilters(undefined) } });
    }
    void this.assign(sound, "keys", false, false);
  }

  // The first empty pad with nothing on the way to it; pad 1 when none is.
  private addToKit(sound: Sound): void {
    const waiting = new Set([...this.pending.values()].map((p) => p.target));
    const pad = this.state.pads.findIndex((p, i) => p === null && !waiting.has(i));
    void this.assign(sound, pad < 0 ? 0 : pad, true, false);
  }

  private async assign(sound: Sound, target: Target, announce: boolean, repeated: boolean): Promise<void> {
    const live = this.live;
    const { natives } = this.deps;
    let answer: SoundSlotAnswer;
    try {
      answer = target === "keys" ? await natives.setKeyboardSound(sound.id) : await natives.setPad(target, sound.id);
    } catch (error) {
      logged(target === "keys" ? "setKeyboardSound" : "setPad")(error);
      answer = "error";
    }
    if (!live.on) return;
    if (answer === "ok") {
      this.dropPendingFor(target);
      if (this.state.message === texts.downloadingText(sound.name)) this.change({ message: null });
      if (target === "keys") {
        this.change({ keyboardSound: sound });
        this.changeSampler({ keys: true });
        this.sendMode("keys");
      } else {
        this.fillPad(target, sound);
        if (announce) this.say(texts.addedToPadText(target));
      }
    } else if ((answer === "needs_download" || answer === "missing") && !repeated) {
      this.needsDownload(sound, target, announce);
    } else {
      this.say(texts.notLoadedText(sound.name));
    }
  }

  private needsDownload(sound: Sound, target: Target, announce: boolean): void {
    const { store } = this.deps;
    const state = store.snapshot();
    if (!state.me.plan.active && !soundIsFree(sound, state.packChoices)) {
      this.say(texts.needsPlanText(sound.name));
      return;
    }
    this.dropPendingFor(target);
    this.pending.set(sound.id, { sound, target, announce });
    this.say(texts.downloadingText(sound.name));
    // The program has no file for it, whatever the list said.
    if (state.downloaded.has(sound.id)) store.dispatch({ type: "notDownloaded", id: sound.id });
    this.deps.download(sound);
  }

  private dropPendingFor(target: Target): void {
    for (const [id, p] of this.pending) if (p.target === target) this.pending.delete(id);
  }

  private onViewAction(action: ViewAction): void {
    if (action.type === "downloadState") {
      const { id, status } = action.state;
      const waiting = this.pending.get(id);
      if (waiting === undefined || status === "progress") return;
      this.pending.delete(id);
      if (status === "done") void this.assign(waiting.sound, waiting.target, waiting.announce, true);
      else this.dropDownloadingText(waiting.sound);
    } else if (action.type === "downloadFailed") {
      const waiting = this.pending.get(action.id);
      if (waiting === undefined) return;
      this.pending.delete(action.id);
      this.dropDownloadingText(waiting.sound);
    }
  }

  private dropDownloadingText(sound: Sound): void {
    if (this.state.message === texts.downloadingText(sound.name)) this.change({ message: null });
  }

  // ---- Kits ----

  // The pads as "current-kit" holds them in the user data's file, sent to the program again (it keeps
  // no pads of its own from one start to the next). The data is usable before its file arrived, so
  // this runs on every change: a stored kit unlike the pads is the file's, until the user changes a
  // pad; after that the page's pads win and are written back.
  private restore(): void {
    const data = this.deps.userData?.current() ?? null;
    if (data === null) return;
    const kit = data.kits.find((k) => k.id === currentKitId);
    const stored = kit === undefined ? emptyPads() : padsOfKit(kit);
    if (samePads(stored, this.state.pads)) return;
    if (this.padsChanged) {
      if (kit !== undefined) this.writeCurrentKit();
      return;
    }
    this.change({ pads: stored });
    stored.forEach((sound, i) => {
      if (sound !== null) this.deps.natives.setPad(i, sound.id).catch(logged("setPad"));
    });
    this.changeSampler({ pads: stored.map((p) => p !== null) });
  }

  async loadKit(kitId: string): Promise<void> {
    const kit = this.deps.userData?.current()?.kits.find((k) => k.id === kitId);
    if (kit === undefined) return;
    const live = this.live;
    const pads = padsOfKit(kit);
    for (let i = 0; i < padCount; i++) this.dropPendingFor(i);
    this.change({ pads, message: null });
    this.padsChanged = true;
    this.writeCurrentKit();
    // Sent in pad order; the answers come back in any order.
    const answers = await Promise.all(
      pads.map((sound, i) =>
        this.deps.natives.setPad(i, sound?.id ?? "").catch((error: unknown) => {
          logged("setPad")(error);
          return "error" as const;
        })
      )
    );
    if (!live.on) return;
    this.changeSampler({ pads: pads.map((sound, i) => sound !== null && answers[i] === "ok") });
    if (pads.some((sound, i) => sound !== null && answers[i] !== "ok")) this.say(texts.padsNeedDownloadText);
    this.sendMode("kit");
  }

  saveKit(name: string): boolean {
    const access = this.deps.userData;
    if (access === null || access.current() === null) return false;
    // "current-kit" counts: a kit past the limit would be cut off when the file is read again.
    if (withCurrentKit(access.current()!.kits, this.state.pads).length >= userDataLimits.kits) {
      this.say(texts.kitsFullText);
      return false;
    }
    const kit: Kit = { id: makeId(this.deps.clock.now()), name: name.trim().slice(0, 80) || texts.defaultKitName, pads: [...this.state.pads] };
    access.update((data) => ({ ...data, kits: [...withCurrentKit(data.kits, this.state.pads), kit] }));
    this.say(texts.kitSavedText);
    return true;
  }

  deleteKit(kitId: string): void {
    if (kitId === currentKitId) return;
    this.deps.userData?.update((data) => ({ ...data, kits: data.kits.filter((k) => k.id !== kitId) }));
  }

  // Runs while the button is held: the program's drag is asked for before anything is awaited.
  dragKit(): void {
    const downloaded = this.deps.store.snapshot().downloaded;
    const ids = [...new Set(this.state.pads.flatMap((p) => (p !== null && downloaded.has(p.id) ? [p.id] : [])))];
    if (ids.length === 0) this.say(texts.downloadKitFirstText);
    else this.deps.natives.startDragMany(ids).catch(logged("startDragMany"));
  }

  // Whether "Drag kit" has anything to drag.
  hasDownloadedPads(): boolean {
    const downloaded = this.deps.store.snapshot().downloaded;
    return this.state.pads.some((p) => p !== null && downloaded.has(p.id));
  }

  // ---- Inside ----

  private fillPad(pad: number, sound: Sound | null): void {
    this.change({ pads: this.state.pads.map((p, i) => (i === pad ? sound : p)) });
    this.padsChanged = true;
    this.changeSampler({ pads: (this.deps.store.snapshot().sampler ?? newProcessor).pads.map((on, i) => (i === pad ? sound !== null : on)) });
    this.writeCurrentKit();
  }

  private writeCurrentKit(): void {
    const access = this.deps.userData;
    if (access === null || access.current() === null) return;
    const pads = this.state.pads;
    access.update((data) => ({ ...data, kits: withCurrentKit(data.kits, pads) }));
  }

  private sendMode(mode: SamplerMode): void {
    fireAndForget("setSamplerMode", this.deps.natives.setSamplerMode(mode));
    this.changeSampler({ mode });
  }

  private changeSampler(change: Partial<SamplerState>): void {
    const sampler = this.deps.store.snapshot().sampler ?? newProcessor;
    this.deps.store.dispatch({ type: "sampler", state: { ...sampler, ...change } });
  }

  // On the page when it shows; as a toast anywhere else.
  private say(text: string): void {
    if (currentEntry(this.deps.store.snapshot().history).view.kind === "instrument") this.change({ message: text });
    else this.deps.store.showToast(text);
  }

  private change(change: Partial<InstrumentState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of this.listeners) listener();
  }
}
