// The job runner over the real backend client and a real HTTP server, with the program's downloads
// and their events going through JUCE's page-side library to a stand-in of the program.
import { afterAll, beforeAll, expect, test } from "vitest";
import { BackendClient } from "../../src/api/client";
import { soundsJob } from "../../src/browse/bulkJobs";
import { JobRunner } from "../../src/browse/jobRunner";
import { onDownloadState } from "../../src/native/events";
import { cancelDownloads, download } from "../../src/native/wrapper";
import { systemClock } from "../../src/stored/clock";
import type { BulkJob } from "../../src/types";
import { startApiServer, type ApiServer } from "../support/apiServer";
import { startStandInProgram } from "../support/standInProgram";
import { range } from "../stored/fixtures";

let api: ApiServer;
beforeAll(async () => {
  api = await startApiServer();
  api.reply = (request) => {
    const { ids } = JSON.parse(request.body) as { ids: number[] };
    return { json: { links: ids.map((id) => ({ id, url: `https://objects.localhost/o/${id}`, pack: "Midnight Trap", folder: "Loops", fileName: `${id}.wav`, size: 1 })) } };
  };
});
afterAll(() => api.close());

test("a bulk job of 501 ids sends two link requests of 500 and 1, and every sound goes to the program", async () => {
  // The program reports each download done as soon as it is asked for it, as for a file it has.
  const program = startStandInProgram(["download", "cancelDownloads"], (name, params) => {
    if (name === "download") queueMicrotask(() => program.emit("downloadState", { id: params[0], status: "done", progress: 1, message: "" }));
    return name === "download" ? true : 0;
  });
  const client = new BackendClient(api.base);
  let jobs: BulkJob[] = [soundsJob(range(501).map(String), 1, "j")];
  const runner = new JobRunner({
    links: (ids) => client.downloadLinks(ids),
    library: (after) => client.library(after),
    download: (l) => download(l.id, l.url, l.pack, l.fileName, l.folder),
    cancelDownloads,
    isDownloaded: () => false,
    clock: systemClock,
    jobs: () => jobs,
    saveJob: (job) => (jobs = jobs.map((j) => (j.id === job.id ? job : j))),
    removeJob: (id) => (jobs = jobs.filter((j) => j.id !== id)),
  });
  const stop = onDownloadState((event) => runner.onDownloadState(event));
  runner.pump();
  await runner.settled();
  stop();

  expect(api.requests.map((r) => [r.method, r.url])).toEqual([["POST", "/v1/download-links"], ["POST", "/v1/download-links"]]);
  const bodies = api.requests.map((r) => (JSON.parse(r.body) as { ids: number[] }).ids);
  expect(bodies).toEqual([range(500), [501]]);
  const downloads = program.calls.filter((c) => c.name === "download");
  expect(downloads.length).toBe(501);
  expect(downloads[500]!.params).toEqual(["501", "https://objects.localhost/o/501", "Midnight Trap", "501.wav", "Loops"]);
  expect([jobs[0]!.status, runner.progress("j")]).toEqual(["done", { done: 501, failed: 0, error: null }]);
});
