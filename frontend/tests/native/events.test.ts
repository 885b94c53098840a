import { describe, expect, test, vi } from "vitest";
import { onDownloadState, onPreviewError, onPreviewState } from "../../src/native/events";
import { fireAndForget } from "../../src/native/fireAndForget";
import type { DownloadState, PreviewState } from "../../src/types";
import { startStandInProgram } from "../support/standInProgram";

const program = startStandInProgram(["getAccount"]);
const stopped = { id: "", playing: false, loading: false, position: 0, length: 0, bpm: 0 };

describe("previewState", () => {
  test.each([
    [{ id: "42", playing: true, loading: false, position: 1.5, length: 4, bpm: 120 }, { id: "42", playing: true, loading: false, position: 1.5, length: 4, bpm: 120 }],
    [{ id: "42", playing: "true", loading: 1, position: -1, length: "4", bpm: null }, { ...stopped, id: "42" }],
    [{ id: 42, loading: true }, { ...stopped, loading: true }],
    [null, stopped],
    ["42", stopped],
    [[1, 2], stopped],
  ])("%j reads %j", (payload, expected) => {
    const seen: PreviewState[] = [];
    const stop = onPreviewState((state) => seen.push(state));
    program.emit("previewState", payload);
    stop();
    expect(seen).toEqual([expected]);
  });
});

describe("downloadState", () => {
  test.each([
    [{ id: "42", status: "progress", progress: 0.5, message: "" }, { id: "42", status: "progress", progress: 0.5, message: "" }],
    [{ id: "42", status: "done" }, { id: "42", status: "done", progress: -1, message: "" }],
    [{ id: "m5", status: "error", message: "Disk full" }, { id: "m5", status: "error", progress: -1, message: "Disk full" }],
    [{ id: "42", status: "cancelled", progress: 1 }, { id: "42", status: "cancelled", progress: 1, message: "" }],
    [{ id: "42", status: "queued", progress: "0.5", message: 3 }, { id: "42", status: "progress", progress: -1, message: "" }],
    [{ id: "42", status: "DONE", progress: null }, { id: "42", status: "progress", progress: -1, message: "" }],
    [{ id: "", status: "done" }, { id: "", status: "done", progress: -1, message: "" }],
  ])("%j reads %j", (payload, expected) => {
    const seen: DownloadState[] = [];
    const stop = onDownloadState((state) => seen.push(state));
    program.emit("downloadState", payload);
    stop();
    expect(seen).toEqual([expected]);
  });

  test.each([[{ id: 42, status: "done" }], [{ status: "done" }], [null], ["42"], [["42", "done"]]])("%j is ignored", (payload) => {
    const seen: DownloadState[] = [];
    const stop = onDownloadState((state) => seen.push(state));
    program.emit("downloadState", payload);
    stop();
    expect(seen).toEqual([]);
  });
});

test("previewError reaches its handler with nothing", () => {
  const seen: unknown[][] = [];
  const stop = onPreviewError((...args: unknown[]) => seen.push(args));
  program.emit("previewError", { id: "42", message: "x" });
  stop();
  expect(seen).toEqual([[]]);
});

test("after unsubscribing, a handler hears nothing more, and the others still do", () => {
  const first: string[] = [];
  const second: string[] = [];
  const stopFirst = onPreviewState((state) => first.push(state.id));
  const stopSecond = onPreviewState((state) => second.push(state.id));
  program.emit("previewState", { id: "1" });
  stopFirst();
  program.emit("previewState", { id: "2" });
  stopSecond();
  program.emit("previewState", { id: "3" });
  expect(first).toEqual(["1"]);
  expect(second).toEqual(["1", "2"]);
});

describe("fireAndForget", () => {
  test.each([
    ["play", () => Promise.reject(new Error("gone")), [["Velmoranth: play failed", new Error("gone")]]],
    ["setPlayOptions", () => Promise.reject("no bridge"), [["Velmoranth: setPlayOptions failed", "no bridge"]]],
    ["stop", () => Promise.resolve(false), []],
  ])("%s", async (operation, makeCall, expected) => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    try {
      fireAndForget(operation, makeCall());
      await new Promise((resolve) => setTimeout(resolve, 0));
      expect(logged.mock.calls).toEqual(expected);
    } finally {
      logged.mockRestore();
    }
  });
});
