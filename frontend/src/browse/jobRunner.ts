// Runs the stored bulk-download jobs one at a time: asks the backend for links in batches, hands
// them to the program's downloads with a cap on how many are in flight, and counts the outcomes
// from the download events.
import { ApiError } from "../api/ApiError";
import type { Clock } from "../stored/clock";
import type { BulkJob, DownloadLink, DownloadState, JobProgress, LibraryAnswer } from "../types";
import { nextJob } from "./bulkJobs";

export const LINK_BATCH = 500;
export const MAX_IN_FLIGHT = 150;
export const WAIT_STEP_MS = 250;

export interface JobRunnerDeps {
  links(ids: string[]): Promise<DownloadLink[]>;
  library(after: number): Promise<LibraryAnswer>;
  // The program's download; false when it did not start.
  download(link: DownloadLink): Promise<boolean>;
  cancelDownloads(): Promise<unknown>;
  isDownloaded(id: string): boolean;
  clock: Clock;
  jobs(): readonly BulkJob[];
  saveJob(job: BulkJob): void;
  removeJob(id: string): void;
  onPlanRequired?(message: string): void;
  onChange?(): void;
}

interface Run {
  jobId: string;
  inFlight: Set<string>;
}

export class JobRunner {
  private active: Run | null = null;
  private readonly counts = new Map<string, JobProgress>();
  private running: Promise<void> = Promise.resolve();

  constructor(private readonly deps: JobRunnerDeps) {}

  activeId(): string | null {
    return this.active?.jobId ?? null;
  }

  progress(jobId: string): JobProgress | undefined {
    const counts = this.counts.get(jobId);
    return counts && { ...counts };
  }

  inFlight(): number {
    return this.active?.inFlight.size ?? 0;
  }

  // Settles when the run started last has ended (tests wait on it).
  settled(): Promise<void> {
    return this.running;
  }

  // Starts the first running job when none is active.
  pump(): void {
    if (this.active !== null) return;
    const job = nextJob(this.deps.jobs());
    if (job === null) return;
    const run: Run = { jobId: job.id, inFlight: new Set() };
    this.active = run;
    this.counts.set(job.id, { done: 0, failed: 0, error: null });
    this.changed();
    this.running = this.run(run, job);
  }

  // Called with every download event before anything else sees it.
  onDownloadState(event: DownloadState): void {
    const run = this.active;
    if (run === null || event.status === "progress" || !run.inFlight.delete(event.id)) return;
    // A cancelled download is lost to the job like a failed one; waiting for it would never end.
    this.count(run, event.status === "done" ? "done" : "failed");
  }

  pause(jobId: string): void {
    const job = this.find(jobId);
    if (job === undefined) return;
    if (this.active?.jobId === jobId) {
      this.active = null;
      this.deps.cancelDownloads().catch((error: unknown) => console.error("Velmoranth: cancelDownloads failed", error));
    }
    if (job.status !== "done") this.deps.saveJob({ ...job, status: "paused" });
    this.changed();
    this.pump();
  }

  resume(jobId: string): void {
    const job = this.find(jobId);
    if (job === undefined || job.status !== "paused") return;
    const counts = this.counts.get(jobId);
    if (counts) counts.error = null;
    this.deps.saveJob({ ...job, status: "running" });
    this.changed();
    this.pump();
  }

  // Cancel, and Clear for a finished job.
  cancel(jobId: string): void {
    this.pause(jobId);
    this.deps.removeJob(jobId);
    this.counts.delete(jobId);
    this.changed();
  }

  private find(jobId: string): BulkJob | undefined {
    return this.deps.jobs().find((job) => job.id === jobId);
  }

  private current(run: Run): boolean {
    return this.active === run;
  }

  private count(run: Run, field: "done" | "failed", n = 1): void {
    const counts = this.counts.get(run.jobId);
    if (counts) counts[field] += n;
    this.changed();
  }

  private changed(): void {
    this.deps.onChange?.();
  }

  private wait(): Promise<void> {
    return new Promise((resolve) => this.deps.clock.setTimeout(resolve, WAIT_STEP_MS));
  }

  private async run(run: Run, job: BulkJob): Promise<void> {
    try {
      if (job.kind === "sounds") {
        for (let start = 0; start < job.ids.length; start += LINK_BATCH) {
          if (!(await this.batch(run, job.ids.slice(start, start + LINK_BATCH)))) return;
        }
      } else if (!(await this.sync(run, job))) return;
      while (run.inFlight.size > 0) {
        await this.wait();
        if (!this.current(run)) return;
      }
      this.finish(run, (latest) => ({ ...latest, status: "done" }));
    } catch (error) {
      if (!this.current(run)) return;
      const message = error instanceof Error ? error.message : String(error);
      const counts = this.counts.get(run.jobId);
      if (counts) counts.error = message;
      this.finish(run, (latest) => ({ ...latest, status: "paused" }));
      if (error instanceof ApiError && error.code === "plan_required") this.deps.onPlanRequired?.(message);
    }
  }

  private finish(run: Run, change: (job: BulkJob) => BulkJob): void {
    this.active = null;
    const latest = this.find(run.jobId);
    if (latest !== undefined) this.deps.saveJob(change(latest));
    this.changed();
    this.pump();
  }

  private async sync(run: Run, job: BulkJob): Promise<boolean> {
    let total = 0;
    let after = 0;
    for (;;) {
      const page = await this.deps.library(after);
      if (!this.current(run)) return false;
      total += page.items.length;
      const latest = this.find(run.jobId) ?? job;
      this.deps.saveJob({ ...latest, total });
      this.changed();
      for (let start = 0; start < page.items.length; start += LINK_BATCH) {
        const ids = page.items.slice(start, start + LINK_BATCH).map((item) => item.id);
        if (!(await this.batch(run, ids))) return false;
      }
      if (page.next === null) return true;
      after = page.next;
    }
  }

  // False when the run was stopped on the way.
  private async batch(run: Run, ids: string[]): Promise<boolean> {
    const rest = ids.filter((id) => !this.deps.isDownloaded(id));
    if (rest.length < ids.length) this.count(run, "done", ids.length - rest.length);
    if (rest.length === 0) return true;
    const links = await this.deps.links(rest);
    if (!this.current(run)) return false;
    // A sound the backend gives no link for will not arrive either.
    const linked = new Set(links.map((link) => link.id));
    const unlinked = rest.filter((id) => !linked.has(id)).length;
    if (unlinked > 0) this.count(run, "failed", unlinked);
    for (const link of links) {
      while (run.inFlight.size >= MAX_IN_FLIGHT) {
        await this.wait();
        if (!this.current(run)) return false;
      }
      if (run.inFlight.has(link.id)) continue;
      // In flight before the call: the program may report "done" before it answers.
      run.inFlight.add(link.id);
      const started = await this.deps.download(link);
      if (!this.current(run)) return false;
      if (!started && run.inFlight.delete(link.id)) this.count(run, "failed");
    }
    return true;
  }
}
