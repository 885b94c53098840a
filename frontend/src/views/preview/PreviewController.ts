// Plays, seeks and stops the sound previews: one request at a time (a newer one makes every older
// answer moot), the play options kept in step with the preferences, the host and the sound, and the
// move to the next row when a preview ends by itself.
import { AutoAdvance } from "../../browse/autoAdvance";
import { playOptionsFor } from "../../browse/playOptions";
import { defaultPrefs } from "../../stored/userDataRepair";
import type { HostInfo, PlayAnswer, PlayOptions, PlayPrefs, Prefs, PreviewState, Sound, UserData } from "../../types";
import type { PreviewActions } from "../actions/soundActions";
import { withRecent } from "../library/libraryRecords";
import { previewFailedText } from "../start/viewStart";
import type { ViewStore } from "../state/ViewStore";
import { pauseDemo } from "./demoGate";
import { neighbour } from "./neighbours";

export interface PreviewDeps {
  play(id: string, link?: string): Promise<PlayAnswer>;
  seek(id: string, fraction: number, link?: string): Promise<PlayAnswer>;
  stop(): Promise<void>;
  setPlayOptions(options: PlayOptions): Promise<void>;
  previewUrl(id: string): Promise<string>;
  // The account's user data (null without a session: nothing is remembered).
  userData: {
    current(): UserData | null;
    update(change: (data: UserData) => UserData): void;
    subscribe(listener: () => void): () => void;
  } | null;
  // The one-sound download of the view (auto true: silent when it cannot run).
  download(sound: Sound, auto: boolean): void;
  pauseDemo?: () => void;
}

export const noHost: HostInfo = { valid: false, playing: false, bpm: 0, standalone: false };

type Start = { kind: "play" } | { kind: "seek"; fraction: number };

interface Sent {
  id: string;
  play: string;
  host: HostInfo | null;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));
const logged = (operation: string) => (error: unknown) => console.error(`Velmoranth: ${operation} failed`, error);

export class PreviewController {
  private counter = 0;
  // The sound whose play or seek call has not answered yet.
  private inFlight: string | null = null;
  // The list the sound was played from: the next row comes from it when the list on screen no longer holds it.
  private playedFrom: readonly Sound[] = [];
  private readonly autoAdvance = new AutoAdvance();
  private lastPreview: PreviewState;
  private sent: Sent | null;
  private readonly stops: (() => void)[] = [];
  private stopped = false;

  readonly actions: PreviewActions = {
    togglePlay: (sound, list) => this.togglePlay(sound, list),
    playFromStart: (sound, list) => this.begin(sound, list, { kind: "play" }),
    seek: (sound, fraction, list) => this.begin(sound, list, { kind: "seek", fraction }),
    stop: () => this.stopByHand(),
  };

  constructor(
    private readonly deps: PreviewDeps,
    private readonly store: ViewStore
  ) {
    const state = store.snapshot();
    this.lastPreview = state.preview;
    // What the program was told before this view is not known; only changes from here on are sent.
    this.sent = this.inputsNow();
  }

  start(): void {
    this.stopped = false;
    this.stops.push(this.store.subscribe(() => this.onChange()));
    if (this.deps.userData) this.stops.push(this.deps.userData.subscribe(() => this.onChange()));
  }

  stop(): void {
    this.stopped = true;
    this.counter++;
    for (const stop of this.stops.splice(0)) stop();
  }

  // The sound is playing or on its way.
  isActive(id: string): boolean {
    const preview = this.store.snapshot().preview;
    return this.inFlight === id || (preview.id === id && (preview.playing || preview.loading));
  }

  private prefs(): Prefs {
    return this.deps.userData?.current()?.prefs ?? defaultPrefs();
  }

  private inputsNow(): Sent | null {
    const { nowPlaying, hostInfo } = this.store.snapshot();
    return nowPlaying === null ? null : { id: nowPlaying.id, play: playKey(this.prefs().play), host: hostInfo };
  }

  private togglePlay(sound: Sound, list: readonly Sound[]): void {
    if (this.isActive(sound.id)) this.stopByHand();
    else this.begin(sound, list, { kind: "play" });
  }

  private stopByHand(): void {
    this.counter++;
    this.inFlight = null;
    this.autoAdvance.stoppedByHand();
    this.deps.stop().catch(logged("stop"));
  }

  private begin(sound: Sound, list: readonly Sound[], how: Start): void {
    if (this.stopped) return;
    const request = ++this.counter;
    this.inFlight = sound.id;
    this.playedFrom = list;
    this.autoAdvance.played();
    this.sendOptions(sound);
    this.store.dispatch({ type: "nowPlaying", sound });
    this.deps.userData?.update((data) => withRecent(data, sound));
    (this.deps.pauseDemo ?? pauseDemo)();
    void this.run(sound, how, request);
  }

  private call(sound: Sound, how: Start, link?: string): Promise<PlayAnswer> {
    return how.kind === "seek" ? this.deps.seek(sound.id, how.fraction, link) : this.deps.play(sound.id, link);
  }

  private async run(sound: Sound, how: Start, request: number): Promise<void> {
    const current = () => request === this.counter;
    try {
      let answer = await this.call(sound, how);
      if (answer === "missing" && current()) {
        const link = await this.deps.previewUrl(sound.id);
        if (!current()) return;
        answer = await this.call(sound, how, link);
      }
      if (!current()) return;
      this.inFlight = null;
      if (answer === "missing" || answer === "error") this.store.showError(previewFailedText);
    } catch (error) {
      if (!current()) return;
      this.inFlight = null;
      this.store.showError(messageOf(error));
    }
  }

  private sendOptions(sound: Sound): void {
    const { hostInfo } = this.store.snapshot();
    const play = this.prefs().play;
    this.sent = { id: sound.id, play: playKey(play), host: hostInfo };
    this.deps.setPlayOptions(playOptionsFor(sound, play, hostInfo ?? noHost)).catch(logged("setPlayOptions"));
  }

  private onChange(): void {
    if (this.stopped) return;
    const state = this.store.snapshot();
    const inputs = this.inputsNow();
    if (state.nowPlaying !== null && inputs !== null && !sameInputs(inputs, this.sent)) this.sendOptions(state.nowPlaying);
    if (state.preview !== this.lastPreview) this.onPreview(this.lastPreview, state.preview);
  }

  private onPreview(before: PreviewState, after: PreviewState): void {
    this.lastPreview = after;
    const prefs = this.prefs();
    const { nowPlaying } = this.store.snapshot();
    const started = after.playing && !(before.playing && before.id === after.id);
    if (started && prefs.autoDownload && nowPlaying !== null && nowPlaying.id === after.id) this.deps.download(nowPlaying, true);
    if (this.autoAdvance.onPreviewState(after, prefs.autoplay)) {
      const ended = before.id;
      // Out of the store's notification: the next play changes the state again.
      queueMicrotask(() => this.playNext(ended));
    }
  }

  private playNext(endedId: string): void {
    if (this.stopped) return;
    const { shownList } = this.store.snapshot();
    const list = shownList.some((s) => s.id === endedId) ? shownList : this.playedFrom;
    const next = neighbour(list, endedId, 1);
    if (next !== null) this.begin(next, list, { kind: "play" });
  }
}

function playKey(play: PlayPrefs): string {
  return JSON.stringify([play.sync, play.bpm, play.key, play.matchKey, play.pitch, play.loop]);
}

function sameInputs(a: Sent, b: Sent | null): boolean {
  return b !== null && a.id === b.id && a.play === b.play && a.host === b.host;
}
