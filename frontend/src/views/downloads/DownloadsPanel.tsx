import { emptyPanelText, panelJobs, panelStatus, progressText } from "../../browse/bulkJobs";
import type { BulkJob, JobPanelStatus, JobProgress } from "../../types";
import { useUserData } from "../ViewContext";
import { useDownloads } from "./DownloadsContext";
import "./downloads.css";

export interface JobsPanelProps {
  jobs: readonly BulkJob[];
  activeId: string | null;
  progress(jobId: string): JobProgress | undefined;
  onPause(jobId: string): void;
  onResume(jobId: string): void;
  onCancel(jobId: string): void;
}

function barFraction(job: BulkJob, status: JobPanelStatus, progress: JobProgress | undefined): number {
  if (status === "Done") return 1;
  if (job.total <= 0) return 0;
  return Math.min(1, ((progress?.done ?? 0) + (progress?.failed ?? 0)) / job.total);
}

function JobRow({ job, status, progress, props }: { job: BulkJob; status: JobPanelStatus; progress: JobProgress | undefined; props: JobsPanelProps }) {
  const failed = progress?.failed ?? 0;
  const running = status === "Downloading" || status === "Waiting";
  return (
    <li className="job" data-role="job" data-job-id={job.id} data-status={status}>
      <div className="job-head">
        <span className="job-label">{job.label}</span>
        <span className={`job-status ${status.toLowerCase()}`}>{status}</span>
      </div>
      <div className="job-bar" aria-hidden="true">
        <div className="job-bar-fill" style={{ width: `${(barFraction(job, status, progress) * 100).toFixed(1)}%` }} />
      </div>
      <div className="job-foot">
        <span data-role="job-progress">{progressText(job, progress)}</span>
        {failed > 0 && <span className="job-failed">{failed} failed</span>}
      </div>
      {status === "Stopped" && progress?.error && <p className="job-error">{progress.error}</p>}
      <div className="job-buttons">
        {running && <button type="button" className="job-button" data-role="job-pause" onClick={() => props.onPause(job.id)}>Pause</button>}
        {(status === "Paused" || status === "Stopped") && <button type="button" className="job-button" data-role="job-resume" onClick={() => props.onResume(job.id)}>Resume</button>}
        {status === "Done" ? (
          <button type="button" className="job-button" data-role="job-clear" onClick={() => props.onCancel(job.id)}>Clear</button>
        ) : (
          <button type="button" className="job-button" data-role="job-cancel" onClick={() => props.onCancel(job.id)}>Cancel</button>
        )}
      </div>
    </li>
  );
}

// The jobs newest first, each with its state, its bar and its buttons.
export function JobsPanel(props: JobsPanelProps) {
  const jobs = panelJobs(props.jobs);
  return (
    <section className="downloads-panel" data-role="downloads-panel" aria-label="Downloads">
      <h2 className="panel-title">Downloads</h2>
      {jobs.length === 0 ? (
        <p className="muted downloads-empty">{emptyPanelText}</p>
      ) : (
        <ul className="job-list">
          {jobs.map((job) => {
            // The counts live only while the page runs; a job finished earlier arrived whole.
            const progress = props.progress(job.id) ?? (job.status === "done" ? { done: job.total, failed: 0, error: null } : undefined);
            return <JobRow key={job.id} job={job} status={panelStatus(job, props.activeId, progress)} progress={progress} props={props} />;
          })}
        </ul>
      )}
    </section>
  );
}

export default function DownloadsPanel() {
  const downloads = useDownloads();
  const data = useUserData();
  const jobs = downloads?.jobs() ?? data.jobs;
  return (
    <JobsPanel
      jobs={jobs}
      activeId={downloads?.activeId() ?? null}
      progress={(id) => downloads?.progress(id)}
      onPause={(id) => downloads?.pause(id)}
      onResume={(id) => downloads?.resume(id)}
      onCancel={(id) => downloads?.cancel(id)}
    />
  );
}
