// What the signed-in view asks for when it opens, the events it listens to and the timers it keeps
// running until it closes.
import type { Clock } from "../../stored/clock";
import type {
  DownloadState,
  Follow,
  HostInfo,
  NavItem,
  NotificationEntry,
  PacksAnswer,
  PacksQuery,
  PreviewState,
  SamplerState,
} from "../../types";
import type { ViewStore } from "../state/ViewStore";
import { PeriodicTimer } from "./periodicTimer";

export const hostPollMs = 1_000;
export const notificationsEveryMs = 600_000;
export const notificationsSpanMs = 1_209_600_000;
export const accountEveryMs = 300_000;
export const accountFocusAfterMs = 60_000;
export const accountAfterDownloadMs = 1_500;
export const packChoicesLimit = 100;

export const previewFailedText = "This preview could not be loaded. Check your internet connection and try again.";
export const downloadFailedText = "The download failed. Please try again.";
export const readyMidiText = "Ready — drag the MIDI file into your DAW now.";
export const readySoundText = "Ready — drag the sound into your DAW now.";

export interface StartDeps {
  getVolume(): Promise<number>;
  getDownloads(): Promise<string[]>;
  getSamplerState(): Promise<SamplerState>;
  getHostInfo(): Promise<HostInfo>;
  setWatermark(on: boolean): Promise<void>;
  follows(): Promise<Follow[]>;
  notifications(since: number): Promise<NotificationEntry[]>;
  nav(): Promise<NavItem[]>;
  categories(): Promise<string[]>;
  packs(query: PacksQuery): Promise<PacksAnswer>;
  // Asks the shell to fetch the account again; the shell hands the new record to the view.
  refreshAccount(): Promise<void>;
  onPreviewState(handler: (state: PreviewState) => void): () => void;
  onDownloadState(handler: (state: DownloadState) => void): () => void;
  onPreviewError(handler: () => void): () => void;
  // The bulk-download jobs see every download event before the view does.
  beforeDownloadState?: (state: DownloadState) => void;
  focusEvents?: { addEventListener(type: "focus", f: () => void): void; removeEventListener(type: "focus", f: () => void): void } | null;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export class ViewStart {
  private readonly stops: (() => void)[] = [];
  private lastAccountAt: number;
  private afterDownload: unknown = null;
  private hostPolling = false;
  private watermark: boolean | null = null;
  private stopped = false;

  constructor(
    private readonly deps: StartDeps,
    private readonly store: ViewStore,
    private readonly clock: Clock
  ) {
    this.lastAccountAt = clock.now();
  }

  start(): void {
    const { deps, store } = this;
    this.load("getVolume", deps.getVolume(), (volume) => store.dispatch({ type: "volume", volume }), false);
    this.load("getDownloads", deps.getDownloads(), (ids) => store.dispatch({ type: "downloads", ids }), false);
    this.load("getSamplerState", deps.getSamplerState(), (state) => store.dispatch({ type: "sampler", state }), false);
    this.load("follows", deps.follows(), (follows) => store.dispatch({ type: "follows", follows }), true);
    this.load("nav", deps.nav(), (items) => store.dispatch({ type: "nav", items }), true);
    this.load("categories", deps.categories(), (categories) => store.dispatch({ type: "categories", categories }), true);
    this.load("packs", deps.packs({ limit: packChoicesLimit }), (a) => store.dispatch({ type: "packChoices", packs: a.packs }), true);
    this.loadNotifications(true);

    this.stops.push(deps.onPreviewState((state) => store.dispatch({ type: "previewState", state })));
    this.stops.push(deps.onPreviewError(() => store.showError(previewFailedText)));
    this.stops.push(deps.onDownloadState((state) => this.onDownloadState(state)));

    this.sendWatermark();
    this.stops.push(store.subscribe(() => this.sendWatermark()));

    const timers = [
      new PeriodicTimer(this.clock, hostPollMs, () => this.pollHost()),
      new PeriodicTimer(this.clock, notificationsEveryMs, () => this.loadNotifications(false)),
      new PeriodicTimer(this.clock, accountEveryMs, () => this.refreshAccount()),
    ];
    for (const timer of timers) {
      timer.start();
      this.stops.push(() => timer.stop());
    }
    const focus = deps.focusEvents;
    if (focus) {
      const onFocus = () => this.onFocus();
      focus.addEventListener("focus", onFocus);
      this.stops.push(() => focus.removeEventListener("focus", onFocus));
    }
  }

  stop(): void {
    this.stopped = true;
    for (const stop of this.stops.splice(0)) stop();
    if (this.afterDownload !== null) this.clock.clearTimeout(this.afterDownload);
    this.afterDownload = null;
  }

  onFocus(): void {
    if (this.clock.now() - this.lastAccountAt > accountFocusAfterMs) this.refreshAccount();
  }

  private onDownloadState(event: DownloadState): void {
    this.deps.beforeDownloadState?.(event);
    const awaited = this.store.snapshot().awaitingDrag.has(event.id);
    this.store.dispatch({ type: "downloadState", state: event });
    if (event.status === "done") {
      this.refreshAfterDownload();
      if (awaited) this.store.showToast(event.id.startsWith("m") ? readyMidiText : readySoundText);
    } else if (event.status === "error") {
      this.store.showError(event.message !== "" ? event.message : downloadFailedText);
    }
  }

  // A newer finish starts the wait again, so that a run of downloads costs one refresh.
  private refreshAfterDownload(): void {
    if (this.afterDownload !== null) this.clock.clearTimeout(this.afterDownload);
    this.afterDownload = this.clock.setTimeout(() => {
      this.afterDownload = null;
      this.refreshAccount();
    }, accountAfterDownloadMs);
  }

  private refreshAccount(): void {
    if (this.stopped) return;
    this.lastAccountAt = this.clock.now();
    this.deps.refreshAccount().catch((error: unknown) => console.error("Velmoranth: could not refresh the account", error));
  }

  // One poll at a time: a program slow to answer is not asked again meanwhile.
  private pollHost(): void {
    if (this.hostPolling) return;
    this.hostPolling = true;
    this.deps.getHostInfo().then(
      (info) => {
        this.hostPolling = false;
        if (!this.stopped) this.store.dispatch({ type: "hostInfo", info });
      },
      (error: unknown) => {
        this.hostPolling = false;
        console.error("Velmoranth: getHostInfo failed", error);
      }
    );
  }

  private loadNotifications(first: boolean): void {
    const since = this.clock.now() - notificationsSpanMs;
    this.load("notifications", this.deps.notifications(since), (entries) => this.store.dispatch({ type: "notifications", entries }), first);
  }

  private sendWatermark(): void {
    const on = this.store.snapshot().me.watermark;
    if (on === this.watermark || this.stopped) return;
    this.watermark = on;
    this.deps.setWatermark(on).catch((error: unknown) => console.error("Velmoranth: setWatermark failed", error));
  }

  // The first loads of the backend show their failure; natives and later polls only log it.
  private load<T>(operation: string, call: Promise<T>, use: (value: T) => void, banner: boolean): void {
    call.then(
      (value) => {
        if (!this.stopped) use(value);
      },
      (error: unknown) => {
        if (this.stopped) return;
        if (banner) this.store.showError(messageOf(error));
        else console.error(`Velmoranth: ${operation} failed`, error);
      }
    );
  }
}
