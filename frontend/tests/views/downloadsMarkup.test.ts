// The downloads panel and the chosen-set bar as they render.
import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, test } from "vitest";
import { soundsJob, syncJob } from "../../src/browse/bulkJobs";
import type { BulkJob, JobProgress } from "../../src/types";
import { ChosenBarView } from "../../src/views/downloads/ChosenBar";
import { JobsPanel } from "../../src/views/downloads/DownloadsPanel";

const texts = (html: string) =>
  html
    .split(/<[^>]+>/)
    .map((part) => part.replaceAll("&#x27;", "'").replaceAll("&amp;", "&").trim())
    .filter((part) => part !== "");

const nothing = () => {};

function panel(jobs: BulkJob[], activeId: string | null, counts: Record<string, JobProgress>) {
  return renderToStaticMarkup(
    createElement(JobsPanel, { jobs, activeId, progress: (id: string) => counts[id], onPause: nothing, onResume: nothing, onCancel: nothing })
  );
}

// Each job's hooks in the panel's order: id, status, its buttons, its progress text.
function jobHooks(html: string) {
  return [...html.matchAll(/<li[^>]*data-job-id="([^"]+)" data-status="([^"]+)"[\s\S]*?<\/li>/g)].map((m) => [
    m[1],
    m[2],
    [...m[0].matchAll(/data-role="(job-[a-z]+)"/g)].map((b) => b[1]).filter((role) => role !== "job-progress"),
  ]);
}

describe("the downloads panel", () => {
  test("empty, it says what shows up here", () => {
    const html = panel([], null, {});
    expect(texts(html)).toEqual(["Downloads", "Chosen sounds and “Sync all” downloads show up here."]);
    expect(html).toContain('data-role="downloads-panel"');
  });

  test("a job finished in an earlier session reads whole", () => {
    const html = panel([{ ...soundsJob(["1", "2", "3"], 10, "old"), status: "done" }], null, {});
    expect(texts(html)).toEqual(["Downloads", "3 chosen sounds", "Done", "3 / 3 sounds", "Clear"]);
  });

  test("jobs newest first, each with its state, counts, failures and buttons", () => {
    const jobs = [
      { ...soundsJob(["1", "2"], 10, "old"), status: "done" as const },
      soundsJob(["3", "4", "5"], 20, "active"),
      soundsJob(["6"], 30, "waiting"),
      { ...soundsJob(["7", "8"], 40, "paused"), status: "paused" as const },
      { ...syncJob(50, "stopped"), status: "paused" as const, total: 1200 },
    ];
    const html = panel(jobs, "active", {
      old: { done: 2, failed: 0, error: null },
      active: { done: 1, failed: 1, error: null },
      stopped: { done: 500, failed: 0, error: "Can't reach Velmoranth. Check your internet connection and try again." },
    });
    expect(jobHooks(html)).toEqual([
      ["stopped", "Stopped", ["job-resume", "job-cancel"]],
      ["paused", "Paused", ["job-resume", "job-cancel"]],
      ["waiting", "Waiting", ["job-pause", "job-cancel"]],
      ["active", "Downloading", ["job-pause", "job-cancel"]],
      ["old", "Done", ["job-clear"]],
    ]);
    expect(texts(html)).toEqual([
      "Downloads",
      "Sync all to this computer", "Stopped", "500 / 1200 sounds", "Can't reach Velmoranth. Check your internet connection and try again.", "Resume", "Cancel",
      "2 chosen sounds", "Paused", "0 / 2 sounds", "Resume", "Cancel",
      "1 chosen sound", "Waiting", "0 / 1 sounds", "Pause", "Cancel",
      "3 chosen sounds", "Downloading", "1 / 3 sounds", "1 failed", "Pause", "Cancel",
      "2 chosen sounds", "Done", "2 / 2 sounds", "Clear",
    ]);
    expect([...html.matchAll(/data-role="job-progress">([^<]+)</g)].map((m) => m[1])).toEqual([
      "500 / 1200 sounds", "0 / 2 sounds", "0 / 1 sounds", "1 / 3 sounds", "2 / 2 sounds",
    ]);
    // The bars: what arrived or failed of the total, a finished job full, a sync job of no known size empty.
    expect([...html.matchAll(/width:([0-9.]+)%/g)].map((m) => m[1])).toEqual(["41.7", "0.0", "0.0", "66.7", "100.0"]);
  });
});

describe("the chosen-set bar", () => {
  test.each([
    [1, "1 sound chosen"],
    [12, "12 sounds chosen"],
  ])("%i chosen", (count, line) => {
    const html = renderToStaticMarkup(createElement(ChosenBarView, { count, onDownload: nothing, onSync: nothing, onClear: nothing }));
    expect(texts(html)).toEqual([line, "Download", "Sync all to this computer", "Clear"]);
    for (const hook of ["chosen-bar", "chosen-download", "sync-all", "chosen-clear"]) expect(html).toContain(`data-role="${hook}"`);
  });
});
