import { describe, expect, test } from "vitest";
import { ApiError } from "../../src/api/ApiError";
import { panelStatus, soundsJob, syncJob } from "../../src/browse/bulkJobs";
import { JobRunner, type JobRunnerDeps } from "../../src/browse/jobRunner";
import type { BulkJob, DownloadLink, DownloadState, LibraryAnswer } from "../../src/types";
import { range } from "../stored/fixtures";
import { TestClock } from "../support/testClock";

const ids = (count: number, from = 1) => range(count, from).map(String);
const link = (id: string): DownloadLink => ({ id, url: `https://files.invalid/${id}.wav`, pack: "Midnight Trap", folder: "", fileName: `${id}.wav`, size: 10 });

interface Options {
  jobs: BulkJob[];
  downloaded?: string[];
  // What the program does with a download: "queue" leaves it in flight until the test ends it.
  program?: "done" | "queue" | "refuse" | "done before answering";
  links?: (ids: string[]) => Promise<DownloadLink[]>;
  pages?: Record<number, LibraryAnswer>;
}

function harness(options: Options) {
  const clock = new TestClock();
  let stored = options.jobs.map((job) => ({ ...job }));
  const seen = { links: [] as string[][], library: [] as number[], downloads: [] as string[], cancels: 0, planMessages: [] as string[], mostInFlight: 0 };
  const downloaded = new Set(options.downloaded ?? []);
  const event = (id: string, status: DownloadState["status"]) => runner.onDownloadState({ id, status, progress: 0, message: "" });
  const deps: JobRunnerDeps = {
    links: async (batch) => {
      seen.links.push(batch);
      return options.links ? options.links(batch) : batch.map(link);
    },
    library: async (after) => {
      seen.library.push(after);
      const page = options.pages?.[after];
      if (!page) throw new Error(`no page after ${after}`);
      return page;
    },
    download: async (l) => {
      seen.downloads.push(l.id);
      seen.mostInFlight = Math.max(seen.mostInFlight, runner.inFlight());
      const program = options.program ?? "done";
      if (program === "refuse") return false;
      if (program === "done before answering") event(l.id, "done");
      else if (program === "done") queueMicrotask(() => event(l.id, "done"));
      return true;
    },
    cancelDownloads: async () => {
      seen.cancels++;
      return 0;
    },
    isDownloaded: (id) => downloaded.has(id),
    clock,
    jobs: () => stored,
    saveJob: (job) => {
      stored = stored.map((j) => (j.id === job.id ? { ...job } : j));
    },
    removeJob: (id) => {
      stored = stored.filter((j) => j.id !== id);
    },
    onPlanRequired: (message) => seen.planMessages.push(message),
  };
  const runner = new JobRunner(deps);
  // Lets every pending promise of the page settle; the clock moves only when the test says so.
  const settle = async () => {
    for (let i = 0; i < 5; i++) await new Promise<void>((resolve) => setImmediate(resolve));
  };
  const step = async (times = 1) => {
    for (let i = 0; i < times; i++) {
      clock.advance(250);
      await settle();
    }
  };
  const status = (id: string) => stored.find((j) => j.id === id)?.status ?? "removed";
  const shown = (id: string) => {
    const job = stored.find((j) => j.id === id);
    return job ? panelStatus(job, runner.activeId(), runner.progress(id)) : "removed";
  };
  return { runner, clock, seen, settle, step, status, shown, event, stored: () => stored, downloaded };
}

describe("a sounds job walks its ids in batches of 500", () => {
  test.each<[string, number, string[], number[], number]>([
    ["501 ids send two link requests of 500 and 1", 501, [], [500, 1], 501],
    ["1,200 ids", 1200, [], [500, 500, 200], 1200],
    ["the downloaded ones count as done and are not asked for", 501, ids(500), [1], 1],
    ["a batch that is all downloaded asks for nothing", 1000, ids(500, 501), [500], 500],
    ["all downloaded", 3, ids(3), [], 0],
  ])("%s", async (_, count, downloaded, sizes, started) => {
    const h = harness({ jobs: [soundsJob(ids(count), 1, "j")], downloaded });
    h.runner.pump();
    await h.runner.settled();
    expect(h.seen.links.map((batch) => batch.length)).toEqual(sizes);
    expect(h.seen.downloads.length).toBe(started);
    expect(h.status("j")).toBe("done");
    expect(h.runner.progress("j")).toEqual({ done: count, failed: 0, error: null });
  });
});

describe("at most 150 downloads in flight", () => {
  test("the job waits in steps of 250 ms while 150 are, and ends when none is left", async () => {
    const h = harness({ jobs: [soundsJob(ids(400), 1, "j")], program: "queue" });
    h.runner.pump();
    await h.settle();
    expect([h.seen.downloads.length, h.runner.inFlight(), h.clock.dueTimes()]).toEqual([150, 150, [h.clock.time + 250]]);
    await h.step(3);
    expect(h.seen.downloads.length).toBe(150);
    for (const id of ids(10)) h.event(id, "done");
    for (const id of ids(5, 11)) h.event(id, "progress");
    expect(h.seen.downloads.length).toBe(150);
    await h.step();
    expect([h.seen.downloads.length, h.runner.inFlight()]).toEqual([160, 150]);
    // Let everything else finish: each step frees the ids started before it.
    for (let round = 0; round < 5; round++) {
      for (const id of h.seen.downloads) h.event(id, "done");
      await h.step();
    }
    expect(h.seen.mostInFlight).toBeLessThanOrEqual(150);
    expect(h.seen.downloads).toEqual(ids(400));
    expect(h.status("j")).toBe("done");
    expect(h.runner.progress("j")).toEqual({ done: 400, failed: 0, error: null });
  });

  test("the end waits until nothing is in flight", async () => {
    const h = harness({ jobs: [soundsJob(ids(3), 1, "j")], program: "queue" });
    h.runner.pump();
    await h.step(4);
    expect([h.status("j"), h.shown("j")]).toEqual(["running", "Downloading"]);
    h.event("1", "done");
    h.event("2", "error");
    await h.step(2);
    expect(h.status("j")).toBe("running");
    h.event("3", "done");
    expect(h.status("j")).toBe("running");
    await h.step();
    expect([h.status("j"), h.shown("j"), h.runner.progress("j")]).toEqual(["done", "Done", { done: 2, failed: 1, error: null }]);
  });
});

describe("outcomes", () => {
  test.each<[string, Options["program"], [string, DownloadState["status"]][], { done: number; failed: number }]>([
    ["the program refuses: failed", "refuse", [], { done: 0, failed: 3 }],
    ["done before the program answers", "done before answering", [], { done: 3, failed: 0 }],
    ["done, error and a cancelled one", "queue", [["1", "done"], ["2", "error"], ["3", "cancelled"]], { done: 1, failed: 2 }],
    ["progress is ignored and ids of no job change nothing", "queue",
      [["1", "progress"], ["99", "done"], ["99", "error"], ["1", "done"], ["1", "done"], ["2", "done"], ["3", "error"]], { done: 2, failed: 1 }],
  ])("%s", async (_, program, events, counts) => {
    const h = harness({ jobs: [soundsJob(ids(3), 1, "j")], program });
    h.runner.pump();
    await h.settle();
    for (const [id, status] of events) h.event(id, status);
    await h.step();
    expect([h.status("j"), h.runner.progress("j")]).toEqual(["done", { ...counts, error: null }]);
  });

  test("sounds the backend gives no link for count as failed", async () => {
    const h = harness({ jobs: [soundsJob(ids(4), 1, "j")], links: async (batch) => batch.filter((id) => id !== "2").map(link) });
    h.runner.pump();
    await h.runner.settled();
    expect([h.status("j"), h.runner.progress("j"), h.seen.downloads]).toEqual(["done", { done: 3, failed: 1, error: null }, ["1", "3", "4"]]);
  });
});

describe("one job at a time; pause, resume, cancel", () => {
  const two = () => [soundsJob(ids(2), 1, "a"), soundsJob(ids(2, 11), 2, "b")];

  test("the second waits for the first", async () => {
    const h = harness({ jobs: two(), program: "queue" });
    h.runner.pump();
    await h.settle();
    expect([h.shown("a"), h.shown("b"), h.seen.downloads]).toEqual(["Downloading", "Waiting", ["1", "2"]]);
    h.event("1", "done");
    h.event("2", "done");
    await h.step();
    expect([h.shown("a"), h.shown("b"), h.seen.downloads]).toEqual(["Done", "Downloading", ["1", "2", "11", "12"]]);
  });

  test("pausing the active one cancels the queued downloads and starts the next", async () => {
    const h = harness({ jobs: two(), program: "queue" });
    h.runner.pump();
    await h.settle();
    h.runner.pause("a");
    await h.settle();
    expect([h.status("a"), h.shown("a"), h.shown("b"), h.seen.cancels]).toEqual(["paused", "Paused", "Downloading", 1]);
    // Events of the paused job's downloads no longer count for anyone.
    h.event("1", "done");
    expect(h.runner.progress("b")).toEqual({ done: 0, failed: 0, error: null });
  });

  test("pausing a waiting one cancels nothing", async () => {
    const h = harness({ jobs: two(), program: "queue" });
    h.runner.pump();
    await h.settle();
    h.runner.pause("b");
    expect([h.shown("a"), h.shown("b"), h.seen.cancels]).toEqual(["Downloading", "Paused", 0]);
  });

  test("a paused job resumes from the start, counting what arrived meanwhile as done", async () => {
    const h = harness({ jobs: [soundsJob(ids(600), 1, "a")], program: "queue" });
    h.runner.pump();
    await h.settle();
    h.runner.pause("a");
    await h.step();
    for (const id of ids(150)) h.downloaded.add(id);
    h.runner.resume("a");
    await h.settle();
    expect([h.status("a"), h.shown("a"), h.runner.progress("a")]).toEqual(["running", "Downloading", { done: 150, failed: 0, error: null }]);
    expect(h.seen.links.map((batch) => batch.length)).toEqual([500, 350]);
  });

  test("a pause while the links are on their way stops there", async () => {
    let answer: (links: DownloadLink[]) => void = () => {};
    const h = harness({ jobs: [soundsJob(ids(2), 1, "a")], links: () => new Promise((resolve) => (answer = resolve)) });
    h.runner.pump();
    await h.settle();
    h.runner.pause("a");
    answer(ids(2).map(link));
    await h.runner.settled();
    expect([h.status("a"), h.seen.downloads]).toEqual(["paused", []]);
  });

  test("cancel pauses and removes the job; clear removes a done one", async () => {
    const h = harness({ jobs: two(), program: "queue" });
    h.runner.pump();
    await h.settle();
    h.runner.cancel("a");
    await h.settle();
    expect([h.status("a"), h.runner.progress("a"), h.seen.cancels, h.shown("b")]).toEqual(["removed", undefined, 1, "Downloading"]);
    h.event("11", "done");
    h.event("12", "done");
    await h.step();
    h.runner.cancel("b");
    expect([h.stored(), h.seen.cancels]).toEqual([[], 1]);
  });
});

describe("a failure stops the job", () => {
  test.each<[string, Error, string[]]>([
    ["a plan is needed", new ApiError(403, "plan_required", "Your plan has ended."), ["Your plan has ended."]],
    ["no connection", new ApiError(0, "network", "Can't reach Velmoranth. Check your internet connection and try again."), []],
  ])("%s", async (_, error, planMessages) => {
    let calls = 0;
    const links = async (batch: string[]) => (calls++ === 0 ? Promise.reject(error) : batch.map(link));
    const h = harness({ jobs: [soundsJob(ids(2), 1, "a"), soundsJob(ids(1, 5), 2, "b")], links });
    h.runner.pump();
    await h.settle();
    expect([h.status("a"), h.shown("a"), h.runner.progress("a")?.error, h.seen.planMessages]).toEqual(["paused", "Stopped", error.message, planMessages]);
    // The next job goes on; resuming clears the error and runs the stopped one again.
    expect(h.status("b")).toBe("done");
    h.runner.resume("a");
    expect([h.shown("a"), h.runner.progress("a")?.error]).toEqual(["Downloading", null]);
    await h.runner.settled();
    expect(h.status("a")).toBe("done");
  });
});

describe("a sync job walks the library", () => {
  const page = (from: number, count: number, next: number | null): LibraryAnswer => ({ items: ids(count, from).map((id) => ({ id, size: 1 })), next });

  test("pages from 0 while there is a next, counting every item into the total", async () => {
    const h = harness({ jobs: [syncJob(1, "s")], downloaded: ["2"], pages: { 0: page(1, 3, 3), 3: page(4, 600, 603), 603: page(604, 1, null) } });
    h.runner.pump();
    await h.runner.settled();
    expect(h.seen.library).toEqual([0, 3, 603]);
    expect(h.seen.links.map((batch) => batch.length)).toEqual([2, 500, 100, 1]);
    expect([h.status("s"), h.stored()[0]!.total, h.runner.progress("s")]).toEqual(["done", 604, { done: 604, failed: 0, error: null }]);
  });

  test("an empty library is done at once", async () => {
    const h = harness({ jobs: [syncJob(1, "s")], pages: { 0: page(1, 0, null) } });
    h.runner.pump();
    await h.runner.settled();
    expect([h.status("s"), h.stored()[0]!.total, h.seen.links]).toEqual(["done", 0, []]);
  });

  test("a page that fails stops it", async () => {
    const h = harness({ jobs: [syncJob(1, "s")], pages: { 0: page(1, 2, 9) } });
    h.runner.pump();
    await h.runner.settled();
    expect([h.status("s"), h.shown("s"), h.runner.progress("s")]).toEqual(["paused", "Stopped", { done: 2, failed: 0, error: "no page after 9" }]);
  });
});
