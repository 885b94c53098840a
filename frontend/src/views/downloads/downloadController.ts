// Downloads of one sound and of bulk jobs, drags into the host and revealing files: what the view's
// download actions do, carried out against the program's natives and the backend.
import { ApiError } from "../../api/ApiError";
import { chooseSounds, soundsJob, soundsPlanReason, syncJob, syncRefusal } from "../../browse/bulkJobs";
import { copyFailedText, copyKey, copyReadyText, planDrag } from "../../browse/dragCopy";
import { JobRunner, type JobRunnerDeps } from "../../browse/jobRunner";
import { playOptionsFor } from "../../browse/playOptions";
import type { Clock } from "../../stored/clock";
import { defaultPrefs } from "../../stored/userDataRepair";
import type {
  BulkJob,
  DownloadLink,
  DownloadState,
  HostInfo,
  JobProgress,
  LibraryAnswer,
  RenderOptions,
  RenderResult,
  Sound,
  SoundDownloadAnswer,
  StoreInfo,
  UserData,
} from "../../types";
import type { DownloadActions } from "../actions/soundActions";
import { withLibrarySound } from "../library/libraryRecords";
import type { ViewStore } from "../state/ViewStore";
import { soundIsFree } from "./packAccess";

export const notStartedText = "The download could not be started.";
export const fileGoneText = "This file is no longer on your computer. Download it again.";

export interface DownloadBackend {
  download(id: string, auto: boolean): Promise<SoundDownloadAnswer>;
  downloadLinks(ids: string[]): Promise<DownloadLink[]>;
  library(after: number): Promise<LibraryAnswer>;
  store(): Promise<StoreInfo>;
}

export interface DownloadNatives {
  download(id: string, url: string, pack: string, fileName: string, folder: string): Promise<boolean>;
  cancelDownloads(): Promise<unknown>;
  startDrag(id: string): Promise<boolean>;
  startDragMany(ids: string[]): Promise<boolean>;
  dragFile(path: string): Promise<boolean>;
  renderSound(id: string, options: RenderOptions, name: string): Promise<RenderResult>;
  reveal(id: string): Promise<boolean>;
}

export interface UserDataAccess {
  current(): UserData | null;
  update(change: (data: UserData) => UserData, options?: { heavy?: boolean }): void;
}

export interface DownloadDeps {
  backend: DownloadBackend;
  natives: DownloadNatives;
  store: ViewStore;
  // null when the view has no user data: jobs then live only as long as the view.
  userData: UserDataAccess | null;
  // Told after every change of the user data (it arrives after the view opened).
  userDataChanges: ((listener: () => void) => () => void) | null;
  refreshAccount(): Promise<void>;
  clock: Clock;
}

const noHost: HostInfo = { valid: false, playing: false, bpm: 0, standalone: false };
const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));
const logged = (operation: string) => (error: unknown) => console.error(`Velmoranth: ${operation} failed`, error);

export class DownloadController {
  // Sound records of the downloads this view started, for the library once they finish.
  private readonly sounds = new Map<string, Sound>();
  // Copies made for a drag, by sound and label.
  private readonly copies = new Map<string, string>();
  private readonly rendering = new Set<string>();
  private readonly listeners = new Set<() => void>();
  private localJobs: BulkJob[] = [];
  private runner: JobRunner | null = null;
  private live: { on: boolean } = { on: false };
  private stops: (() => void)[] = [];
  private serial = 0;

  readonly actions: DownloadActions = {
    download: (sound, auto = false) => this.download(sound, auto),
    reveal: (sound) => this.reveal(sound),
    drag: (sound) => this.drag(sound),
    openPlans: (reason) => this.openPlans(reason),
  };

  constructor(private readonly deps: DownloadDeps) {}

  // Starts the jobs' runner; stop() makes everything it still has on the way inert.
  start(): void {
    this.stop();
    const live = { on: true };
    this.live = live;
    this.runner = new JobRunner(this.runnerDeps(live));
    const changes = this.deps.userDataChanges;
    if (changes) this.stops.push(changes(() => this.runner?.pump()));
    this.runner.pump();
  }

  stop(): void {
    this.live.on = false;
    this.runner = null;
    for (const stop of this.stops.splice(0)) stop();
  }

  // The jobs see every download event first; the view's own handling comes after this.
  onDownloadState(event: DownloadState): void {
    this.runner?.onDownloadState(event);
    if (event.status === "progress") return;
    const sound = this.sounds.get(event.id);
    this.sounds.delete(event.id);
    if (event.status === "done" && sound !== undefined) this.deps.userData?.update((data) => withLibrarySound(data, sound), { heavy: true });
  }

  // ---- The panel's view of the jobs ----

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly version = (): number => this.serial;

  activeId(): string | null {
    return this.runner?.activeId() ?? null;
  }

  progress(jobId: string): JobProgress | undefined {
    return this.runner?.progress(jobId);
  }

  jobs(): readonly BulkJob[] {
    return this.deps.userData?.current()?.jobs ?? this.localJobs;
  }

  // Settles when the job run started last has ended.
  settled(): Promise<void> {
    return this.runner?.settled() ?? Promise.resolve();
  }

  plans(): Promise<StoreInfo> {
    return this.deps.backend.store();
  }

  // ---- Bulk jobs ----

  downloadChosen(): void {
    const state = this.deps.store.snapshot();
    const chosen = new Set(state.chosen);
    const sounds = state.shownList.filter((sound) => chosen.has(sound.id));
    const result = chooseSounds(sounds, state.downloaded, state.me.plan.active, (sound) => soundIsFree(sound, state.packChoices));
    if (result.kind === "refused") this.deps.store.showToast(result.message);
    else if (result.kind === "plans") this.openPlans(result.reason);
    else {
      for (const sound of sounds) if (result.ids.includes(sound.id)) this.sounds.set(sound.id, sound);
      this.addJob(soundsJob(result.ids, this.deps.clock.now()));
    }
  }

  syncAll(): void {
    const refusal = syncRefusal(this.deps.store.snapshot().me.plan.active);
    if (refusal !== null) this.openPlans(refusal);
    else this.addJob(syncJob(this.deps.clock.now()));
  }

  pause(jobId: string): void {
    this.runner?.pause(jobId);
  }

  resume(jobId: string): void {
    this.runner?.resume(jobId);
  }

  // Cancel, and Clear for a finished job.
  cancel(jobId: string): void {
    this.runner?.cancel(jobId);
  }

  private addJob(job: BulkJob): void {
    this.saveJob(job);
    if (this.deps.store.snapshot().panel !== "downloads") this.deps.store.dispatch({ type: "panel", panel: "downloads" });
    this.runner?.pump();
  }

  private changeJobs(change: (jobs: BulkJob[]) => BulkJob[]): void {
    if (this.deps.userData?.current()) this.deps.userData.update((data) => ({ ...data, jobs: change(data.jobs) }), { heavy: true });
    else this.localJobs = change(this.localJobs);
    this.changed();
  }

  private saveJob(job: BulkJob): void {
    this.changeJobs((jobs) => (jobs.some((j) => j.id === job.id) ? jobs.map((j) => (j.id === job.id ? job : j)) : [...jobs, job]));
  }

  private changed(): void {
    this.serial++;
    for (const listener of this.listeners) listener();
  }

  private runnerDeps(live: { on: boolean }): JobRunnerDeps {
    const { backend, natives, store, clock } = this.deps;
    const stopped = () => Promise.reject(new Error("The view closed."));
    return {
      links: (ids) => (live.on ? backend.downloadLinks(ids) : stopped()),
      library: (after) => (live.on ? backend.library(after) : stopped()),
      download: (link) => (live.on ? natives.download(link.id, link.url, link.pack, link.fileName, link.folder) : Promise.resolve(false)),
      cancelDownloads: () => natives.cancelDownloads(),
      isDownloaded: (id) => store.snapshot().downloaded.has(id),
      // A closed view's run waits forever instead of polling on.
      clock: { now: () => clock.now(), setTimeout: (run, ms) => (live.on ? clock.setTimeout(run, ms) : null), clearTimeout: (h) => clock.clearTimeout(h) },
      jobs: () => this.jobs(),
      saveJob: (job) => {
        if (live.on) this.saveJob(job);
      },
      removeJob: (id) => {
        if (live.on) this.changeJobs((jobs) => jobs.filter((j) => j.id !== id));
      },
      onPlanRequired: (message) => {
        if (live.on) this.planRequired(message);
      },
      onChange: () => {
        if (live.on) this.changed();
      },
    };
  }

  // ---- One sound ----

  private download(sound: Sound, auto: boolean): void {
    const { store } = this.deps;
    const state = store.snapshot();
    if (state.downloaded.has(sound.id) || sound.id in state.progress) return;
    if (!state.me.plan.active && !soundIsFree(sound, state.packChoices)) {
      if (!auto) this.openPlans(soundsPlanReason);
      return;
    }
    store.dispatch({ type: "progressStart", id: sound.id });
    this.sounds.set(sound.id, sound);
    void this.startDownload(sound, auto, this.live);
  }

  private async startDownload(sound: Sound, auto: boolean, live: { on: boolean }): Promise<void> {
    const { backend, natives, store } = this.deps;
    try {
      const answer = await backend.download(sound.id, auto);
      const fileName = answer.fileName !== "" ? answer.fileName : `${sound.name}.${sound.format}`;
      if (!(await natives.download(sound.id, answer.url, sound.packName, fileName, answer.folder))) throw new Error(notStartedText);
    } catch (error) {
      if (!live.on) return;
      const awaited = store.snapshot().awaitingDrag.has(sound.id);
      store.dispatch({ type: "downloadFailed", id: sound.id });
      this.sounds.delete(sound.id);
      if (auto && !awaited) console.error("Velmoranth: automatic download failed", error);
      else if (error instanceof ApiError && error.code === "plan_required") this.planRequired(error.message);
      else store.showError(messageOf(error));
    }
  }

  private planRequired(message: string): void {
    this.deps.refreshAccount().catch(logged("refreshing the account"));
    this.openPlans(message);
  }

  private openPlans(reason: string): void {
    this.deps.store.dispatch({ type: "plans", reason });
  }

  // ---- Revealing and dragging ----

  private reveal(sound: Sound): void {
    const live = this.live;
    this.deps.natives.reveal(sound.id).then((shown) => {
      if (shown || !live.on) return;
      this.deps.store.dispatch({ type: "notDownloaded", id: sound.id });
      this.deps.store.showToast(fileGoneText);
    }, logged("reveal"));
  }

  // Runs while the button is held: the program's drag must be asked for before anything is awaited.
  private drag(sound: Sound): void {
    const { store, natives } = this.deps;
    const state = store.snapshot();
    const play = this.deps.userData?.current()?.prefs.play ?? defaultPrefs().play;
    const plan = planDrag({
      sound,
      options: playOptionsFor(sound, play, state.hostInfo ?? noHost),
      downloaded: state.downloaded,
      chosen: state.chosen,
      planActive: state.me.plan.active,
      madeCopies: this.copies,
    });
    switch (plan.kind) {
      case "many":
        if (plan.ids.length > 0) natives.startDragMany(plan.ids).catch(logged("startDragMany"));
        if (plan.notice !== null) store.showToast(plan.notice);
        return;
      case "file":
        natives.startDrag(sound.id).catch(logged("startDrag"));
        return;
      case "madeCopy":
        natives.dragFile(plan.path).then((started) => {
          // The copy is gone (or refused): the next drag makes it again.
          if (!started) for (const [key, path] of this.copies) if (path === plan.path) this.copies.delete(key);
        }, logged("dragFile"));
        return;
      case "makeCopy":
        store.showToast(plan.notice);
        this.makeCopy(sound, plan.label, plan.render);
        return;
      case "downloadFirst":
        store.dispatch({ type: "awaitDrag", id: sound.id });
        this.download(sound, false);
        store.showToast(plan.notice);
        return;
      case "plans":
        this.openPlans(plan.reason);
        return;
    }
  }

  private makeCopy(sound: Sound, label: string, options: RenderOptions): void {
    const key = copyKey(sound.id, label);
    if (this.rendering.has(key)) return;
    this.rendering.add(key);
    const live = this.live;
    this.deps.natives.renderSound(sound.id, options, label).then(
      (result) => {
        this.rendering.delete(key);
        if (!live.on) return;
        if (result.ok) {
          this.copies.set(key, result.path);
          this.deps.store.showToast(copyReadyText(sound.name, label));
        } else this.deps.store.showToast(copyFailedText(result.error));
      },
      (error: unknown) => {
        this.rendering.delete(key);
        if (live.on) this.deps.store.showToast(messageOf(error));
      }
    );
  }
}
