import { describe, expect, test } from "vitest";
import { chooseSounds, nextJob, syncRefusal, panelJobs, panelStatus, progressText, soundsJob, syncJob, unfinishedCount } from "../../src/browse/bulkJobs";
import type { BulkJob, ChooseResult, JobProgress } from "../../src/types";
import { range, storedSound } from "../stored/fixtures";

const freePacks = new Set([7]);
const sounds = (ids: number[], packId = 7) => ids.map((id) => storedSound(String(id), { packId }));

describe("choosing sounds for a bulk download", () => {
  test.each<[string, ReturnType<typeof sounds>, number[], boolean, ChooseResult]>([
    ["a few with a plan", sounds([1, 2, 3], 9), [], true, { kind: "job", ids: ["1", "2", "3"] }],
    ["the downloaded ones are left out", sounds([1, 2, 3], 9), [2], true, { kind: "job", ids: ["1", "3"] }],
    ["twenty", sounds(range(20), 9), [], true, { kind: "job", ids: range(20).map(String) }],
    ["twenty-one", sounds(range(21), 9), [], true, { kind: "refused", message: "Download up to 20 sounds at a time — choose fewer." }],
    ["twenty-one of which one is downloaded", sounds(range(21), 9), [5], true, { kind: "job", ids: range(21).filter((n) => n !== 5).map(String) }],
    ["all downloaded", sounds([1, 2]), [1, 2], false, { kind: "refused", message: "These sounds are already downloaded." }],
    ["none chosen", [], [], true, { kind: "refused", message: "These sounds are already downloaded." }],
    ["free packs without a plan", sounds([1, 2]), [], false, { kind: "job", ids: ["1", "2"] }],
    ["a paid pack without a plan", [...sounds([1]), ...sounds([2], 9)], [], false, { kind: "plans", reason: "Downloading sounds needs a plan." }],
    ["a paid pack's sound already downloaded", [...sounds([1]), ...sounds([2], 9)], [2], false, { kind: "job", ids: ["1"] }],
    ["too many comes before the plan", sounds(range(25), 9), [], false, { kind: "refused", message: "Download up to 20 sounds at a time — choose fewer." }],
  ])("%s", (_, chosen, downloaded, planActive, expected) => {
    expect(chooseSounds(chosen, new Set(downloaded.map(String)), planActive, (s) => freePacks.has(s.packId))).toEqual(expected);
  });
});

describe("job records", () => {
  test.each([
    [["5"], "1 chosen sound"],
    [["5", "6"], "2 chosen sounds"],
    [range(20).map(String), "20 chosen sounds"],
  ])("%j is labelled %j", (ids, label) => {
    expect(soundsJob(ids, 1_700_000_000_000, "j1")).toEqual({
      id: "j1", kind: "sounds", label, ids, total: ids.length, status: "running", createdAt: 1_700_000_000_000,
    });
  });

  test.each([
    [true, null],
    [false, "Downloading needs a plan."],
  ])("sync with a plan %j: %j", (planActive, expected) => {
    expect(syncRefusal(planActive)).toBe(expected);
  });

  test("sync", () => {
    expect(syncJob(5, "j2")).toEqual({ id: "j2", kind: "sync", label: "Sync all to this computer", ids: [], total: 0, status: "running", createdAt: 5 });
    expect(syncJob(5).id).toMatch(/^5-[0-9a-z]{8}$/);
  });
});

describe("the jobs in the panel", () => {
  const job = (id: string, status: BulkJob["status"], createdAt: number): BulkJob => ({ ...soundsJob(["1"], createdAt, id), status });
  const jobs = [job("a", "done", 10), job("b", "paused", 20), job("c", "running", 30), job("d", "running", 40), job("e", "paused", 40)];
  const counts = (error: string | null): JobProgress => ({ done: 3, failed: 1, error });

  test("the first running job is the next", () => {
    expect(nextJob(jobs)?.id).toBe("c");
    expect(nextJob([job("a", "done", 1), job("b", "paused", 2)])).toBeNull();
  });

  test("newest first, and the running and waiting count", () => {
    expect(panelJobs(jobs).map((j) => j.id)).toEqual(["e", "d", "c", "b", "a"]);
    expect(unfinishedCount(jobs)).toBe(2);
  });

  test.each<[string, BulkJob, string | null, JobProgress | undefined, string]>([
    ["the active one", jobs[2]!, "c", counts(null), "Downloading"],
    ["running behind another", jobs[3]!, "c", undefined, "Waiting"],
    ["paused", jobs[1]!, "c", counts(null), "Paused"],
    ["paused after a failure", jobs[1]!, "c", counts("Can't reach Velmoranth."), "Stopped"],
    ["paused when read back", jobs[1]!, null, undefined, "Paused"],
    ["done", jobs[0]!, null, counts(null), "Done"],
  ])("%s: %s", (_, j, active, progress, expected) => {
    expect(panelStatus(j, active, progress)).toBe(expected);
  });

  test("the count line", () => {
    expect(progressText({ ...jobs[0]!, total: 12 }, counts(null))).toBe("3 / 12 sounds");
    expect(progressText({ ...jobs[0]!, total: 12 }, undefined)).toBe("0 / 12 sounds");
  });
});
