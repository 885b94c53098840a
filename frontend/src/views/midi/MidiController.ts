// The MIDI page of a pack: its items, playing one of them on the built-in piano (the clip resent
// whenever what it was built from changes), the playhead polled from the program, and the items'
// downloads and drags.
import { ApiError } from "../../api/ApiError";
import type { Clock } from "../../stored/clock";
import { defaultPrefs } from "../../stored/userDataRepair";
import type { HostInfo, MidiDownloadAnswer, MidiItem, MidiNotes, MidiState, Pack, Prefs, UserData } from "../../types";
import { notStartedText } from "../downloads/downloadController";
import { noHost } from "../preview/PreviewController";
import type { ViewStore } from "../state/ViewStore";
import { buildClip } from "./midiClip";
import { gettingReadyText, midiDownloadPlanText, midiDragPlanText, midiPlayFailedText } from "./midiTexts";

export const midiPollMs = 60;

export interface MidiBackend {
  midiFiles(packId: number): Promise<MidiItem[]>;
  midiNotes(id: string): Promise<MidiNotes>;
  midiDownload(id: string, auto: boolean): Promise<MidiDownloadAnswer>;
}

export interface MidiNatives {
  playMidi(json: string, bpm: number, loop: boolean, followHost: boolean): Promise<boolean>;
  stopMidi(): Promise<void>;
  getMidiState(): Promise<MidiState>;
  startDrag(id: string): Promise<boolean>;
  download(id: string, url: string, pack: string, fileName: string, folder: string): Promise<boolean>;
}

export interface MidiDeps {
  backend: MidiBackend;
  natives: MidiNatives;
  store: ViewStore;
  userData: { current(): UserData | null; subscribe(listener: () => void): () => void } | null;
  clock: Clock;
}

export interface MidiPageState {
  // null while the list loads (or after it failed).
  items: MidiItem[] | null;
  loadError: string | null;
  folder: string;
  selectedId: string | null;
  playingId: string | null;
  loop: boolean;
  // The last poll while an item plays: the beat, the tempo and when it was read.
  beat: number;
  bpm: number;
  polledAt: number;
  error: string | null;
  // Bumped whenever notes arrive or are forgotten.
  notesSerial: number;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));
const logged = (operation: string) => (error: unknown) => console.error(`Velmoranth: ${operation} failed`, error);

export class MidiController {
  private state: MidiPageState = {
    items: null,
    loadError: null,
    folder: "",
    selectedId: null,
    playingId: null,
    loop: true,
    beat: 0,
    bpm: 0,
    polledAt: 0,
    error: null,
    notesSerial: 0,
  };
  private readonly listeners = new Set<() => void>();
  private readonly notes = new Map<string, MidiNotes>();
  private readonly fetching = new Map<string, Promise<MidiNotes>>();
  // The account's download right the cached notes were fetched under.
  private right: boolean;
  private request = 0;
  // The item whose notes or play call has not answered yet.
  private pendingId: string | null = null;
  private sentKey: string | null = null;
  private pollHandle: unknown = null;
  private polling = false;
  // Each run of polls has its own number: an answer of an ended run starts no second one.
  private pollRun = 0;
  private stops: (() => void)[] = [];
  private live = false;

  constructor(
    readonly packId: number,
    private readonly deps: MidiDeps
  ) {
    this.right = deps.store.snapshot().me.plan.active;
  }

  readonly snapshot = (): MidiPageState => this.state;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  start(): void {
    this.live = true;
    this.stops.push(this.deps.store.subscribe(() => this.onInputs()));
    if (this.deps.userData) this.stops.push(this.deps.userData.subscribe(() => this.onInputs()));
    this.load();
  }

  // Leaving the page ends the clip.
  stop(): void {
    this.live = false;
    this.request++;
    this.pendingId = null;
    this.stopPolling();
    for (const stop of this.stops.splice(0)) stop();
    this.deps.natives.stopMidi().catch(logged("stopMidi"));
  }

  load(): void {
    this.set({ items: null, loadError: null });
    this.deps.backend.midiFiles(this.packId).then(
      (items) => {
        if (this.live) this.set({ items });
      },
      (error: unknown) => {
        if (this.live) this.set({ loadError: messageOf(error) });
      }
    );
  }

  setFolder(folder: string): void {
    this.set({ folder });
  }

  notesOf(id: string): MidiNotes | null {
    return this.notes.get(id) ?? null;
  }

  // Playing, or on its way to play.
  isActive(id: string): boolean {
    return this.pendingId === id || this.state.playingId === id;
  }

  toggle(item: MidiItem): void {
    if (!this.live) return;
    if (this.isActive(item.id)) {
      this.stopClip();
      return;
    }
    const request = ++this.request;
    this.pendingId = item.id;
    this.set({ selectedId: item.id, error: null });
    void this.play(item, request, true);
  }

  toggleLoop(): void {
    this.set({ loop: !this.state.loop });
    this.onInputs();
  }

  // Once the pointer moved 5 px on an item with the primary button down.
  drag(item: MidiItem): void {
    const { store, natives } = this.deps;
    if (store.snapshot().downloaded.has(item.id)) {
      natives.startDrag(item.id).catch(logged("startDrag"));
      return;
    }
    if (!this.mayDownload(item)) {
      this.openPlans(midiDragPlanText);
      return;
    }
    store.dispatch({ type: "awaitDrag", id: item.id });
    this.download(item, false);
    store.showToast(gettingReadyText(item.name));
  }

  download(item: MidiItem, auto: boolean): void {
    const { store } = this.deps;
    const state = store.snapshot();
    if (state.downloaded.has(item.id) || item.id in state.progress) return;
    if (!this.mayDownload(item)) {
      if (!auto) this.openPlans(midiDownloadPlanText);
      return;
    }
    store.dispatch({ type: "progressStart", id: item.id });
    void this.startDownload(item, auto);
  }

  // The notes the account may hear: cached for as long as its download right stays the same.
  private fetchNotes(item: MidiItem): Promise<MidiNotes> {
    const known = this.notes.get(item.id);
    if (known !== undefined) return Promise.resolve(known);
    const running = this.fetching.get(item.id);
    if (running !== undefined) return running;
    const right = this.right;
    const fetch = this.deps.backend.midiNotes(item.id).then(
      (notes) => {
        if (this.fetching.get(item.id) === fetch) this.fetching.delete(item.id);
        if (right === this.right) {
          this.notes.set(item.id, notes);
          this.set({ notesSerial: this.state.notesSerial + 1 });
        }
        return notes;
      },
      (error: unknown) => {
        if (this.fetching.get(item.id) === fetch) this.fetching.delete(item.id);
        throw error;
      }
    );
    this.fetching.set(item.id, fetch);
    return fetch;
  }

  private async play(item: MidiItem, request: number, first: boolean): Promise<void> {
    const current = () => this.live && request === this.request;
    try {
      const notes = await this.fetchNotes(item);
      if (!current()) return;
      const key = this.inputsKey();
      const clip = buildClip(item, notes, this.prefs().play, this.host());
      const played = await this.deps.natives.playMidi(clip.json, clip.bpm, this.state.loop, clip.followHost);
      if (!current()) return;
      this.pendingId = null;
      if (!played) {
        this.sentKey = null;
        this.set({ playingId: null, error: midiPlayFailedText });
        this.stopPolling();
        return;
      }
      this.sentKey = key;
      this.set({ playingId: item.id, beat: 0, bpm: clip.bpm, polledAt: this.deps.clock.now() });
      this.startPolling();
      if (first && this.prefs().autoDownload) this.download(item, true);
    } catch (error) {
      if (!current()) return;
      this.pendingId = null;
      this.set({ error: messageOf(error) });
    }
  }

  private stopClip(): void {
    this.request++;
    this.pendingId = null;
    this.sentKey = null;
    this.stopPolling();
    this.set({ playingId: null });
    this.deps.natives.stopMidi().catch(logged("stopMidi"));
  }

  // ---- What the clip is built from ----

  private prefs(): Prefs {
    return this.deps.userData?.current()?.prefs ?? defaultPrefs();
  }

  private host(): HostInfo {
    return this.deps.store.snapshot().hostInfo ?? noHost;
  }

  // The tempo of a host the clip follows is the program's business; only its validity counts here.
  private inputsKey(): string {
    const { sync, bpm, key, matchKey, pitch } = this.prefs().play;
    return JSON.stringify([sync, bpm, key, matchKey, pitch, this.state.loop, this.host().valid]);
  }

  private onInputs(): void {
    if (!this.live) return;
    const right = this.deps.store.snapshot().me.plan.active;
    if (right !== this.right) this.rightChanged(right);
    const playing = this.playingItem();
    if (playing === null || this.pendingId !== null || this.sentKey === null || this.inputsKey() === this.sentKey) return;
    // Marked as sent at once: the change that follows before the answer is a change of its own.
    this.sentKey = this.inputsKey();
    void this.play(playing, ++this.request, false);
  }

  private rightChanged(right: boolean): void {
    this.right = right;
    this.notes.clear();
    this.fetching.clear();
    this.set({ notesSerial: this.state.notesSerial + 1 });
    const selected = this.state.items?.find((item) => item.id === this.state.selectedId);
    if (selected !== undefined) this.fetchNotes(selected).catch(logged("midiNotes"));
  }

  private playingItem(): MidiItem | null {
    return this.state.items?.find((item) => item.id === this.state.playingId) ?? null;
  }

  private mayDownload(item: MidiItem): boolean {
    const notes = this.notes.get(item.id);
    if (notes !== undefined) return !notes.limited;
    const state = this.deps.store.snapshot();
    return state.me.plan.active || packIsFree(item.packId, state.packChoices);
  }

  // ---- The playhead ----

  private startPolling(): void {
    if (this.polling) return;
    this.polling = true;
    this.pollRun++;
    this.schedulePoll(this.pollRun);
  }

  private stopPolling(): void {
    this.polling = false;
    if (this.pollHandle !== null) this.deps.clock.clearTimeout(this.pollHandle);
    this.pollHandle = null;
  }

  private schedulePoll(run: number): void {
    this.pollHandle = this.deps.clock.setTimeout(() => {
      this.pollHandle = null;
      void this.poll(run);
    }, midiPollMs);
  }

  private async poll(run: number): Promise<void> {
    const current = () => this.polling && this.live && run === this.pollRun;
    let state: MidiState;
    try {
      state = await this.deps.natives.getMidiState();
    } catch (error) {
      logged("getMidiState")(error);
      if (current()) this.schedulePoll(run);
      return;
    }
    if (!current()) return;
    // A newer clip on its way is not ended by the old one's last poll.
    if (!state.playing && this.pendingId === null) {
      this.polling = false;
      this.sentKey = null;
      this.set({ playingId: null });
      return;
    }
    if (state.playing) this.set({ beat: state.beat, bpm: state.bpm > 0 ? state.bpm : this.state.bpm, polledAt: this.deps.clock.now() });
    this.schedulePoll(run);
  }

  // ---- Downloads ----

  private async startDownload(item: MidiItem, auto: boolean): Promise<void> {
    const { backend, natives, store } = this.deps;
    try {
      const answer = await backend.midiDownload(item.id, auto);
      const pack = answer.pack !== "" ? answer.pack : item.packName;
      const fileName = answer.fileName !== "" ? answer.fileName : `${item.name}.mid`;
      if (!(await natives.download(item.id, answer.url, pack, fileName, answer.folder))) throw new Error(notStartedText);
    } catch (error) {
      if (!this.live) return;
      const awaited = store.snapshot().awaitingDrag.has(item.id);
      store.dispatch({ type: "downloadFailed", id: item.id });
      if (auto && !awaited) console.error("Velmoranth: automatic download failed", error);
      else if (error instanceof ApiError && error.code === "plan_required") this.openPlans(error.message);
      else store.showError(messageOf(error));
    }
  }

  private openPlans(reason: string): void {
    this.deps.store.dispatch({ type: "plans", reason });
  }

  private set(change: Partial<MidiPageState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of this.listeners) listener();
  }
}

// A pack the view has not seen is left to the server, which refuses what needs a plan.
function packIsFree(packId: number, packs: readonly Pack[]): boolean {
  const pack = packs.find((p) => p.id === packId);
  return pack === undefined || pack.access === "free";
}
