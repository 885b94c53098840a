// Bulk downloads: which chosen sounds make a job, the job records, and how the panel shows them.
import { makeId } from "../stored/ids";
import type { BulkJob, ChooseResult, JobPanelStatus, JobProgress, Sound } from "../types";

export const CHOOSE_LIMIT = 20;
export const soundsPlanReason = "Downloading sounds needs a plan.";
export const syncPlanReason = "Downloading needs a plan.";
export const syncLabel = "Sync all to this computer";
export const emptyPanelText = "Chosen sounds and “Sync all” downloads show up here.";

export function chooseSounds(
  chosen: readonly Sound[],
  downloaded: ReadonlySet<string>,
  planActive: boolean,
  isFree: (sound: Sound) => boolean,
): ChooseResult {
  const left = chosen.filter((sound) => !downloaded.has(sound.id));
  if (left.length > CHOOSE_LIMIT)
    return { kind: "refused", message: `Download up to ${CHOOSE_LIMIT} sounds at a time — choose fewer.` };
  if (left.length === 0) return { kind: "refused", message: "These sounds are already downloaded." };
  if (!planActive && !left.every(isFree)) return { kind: "plans", reason: soundsPlanReason };
  return { kind: "job", ids: [...new Set(left.map((sound) => sound.id))] };
}

// "Sync all to this computer" needs a plan whatever the packs; null when it may start.
export const syncRefusal = (planActive: boolean): string | null => (planActive ? null : syncPlanReason);

export function soundsJob(ids: readonly string[], now: number, id = makeId(now)): BulkJob {
  const label = `${ids.length} chosen sound${ids.length === 1 ? "" : "s"}`;
  return { id, kind: "sounds", label, ids: [...ids], total: ids.length, status: "running", createdAt: now };
}

export function syncJob(now: number, id = makeId(now)): BulkJob {
  return { id, kind: "sync", label: syncLabel, ids: [], total: 0, status: "running", createdAt: now };
}

// One job runs at a time: the first stored one that is running.
export function nextJob(jobs: readonly BulkJob[]): BulkJob | null {
  return jobs.find((job) => job.status === "running") ?? null;
}

export function panelStatus(job: BulkJob, activeId: string | null, progress: JobProgress | undefined): JobPanelStatus {
  if (job.status === "done") return "Done";
  if (job.status === "paused") return progress?.error ? "Stopped" : "Paused";
  return job.id === activeId ? "Downloading" : "Waiting";
}

// Newest first; the downloads button counts the running and waiting ones.
export function panelJobs(jobs: readonly BulkJob[]): BulkJob[] {
  return jobs.map((job, index) => ({ job, index })).sort((a, b) => b.job.createdAt - a.job.createdAt || b.index - a.index).map((x) => x.job);
}

export const unfinishedCount = (jobs: readonly BulkJob[]) => jobs.filter((job) => job.status === "running").length;

export const progressText = (job: BulkJob, progress: JobProgress | undefined) => `${progress?.done ?? 0} / ${job.total} sounds`;
