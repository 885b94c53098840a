import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { BackgroundChecks, checkFor, type CheckKind } from "../../src/shell/backgroundChecks";

describe("checkFor", () => {
  test.each([
    [0, 0, "ping"],
    [599_999, 0, "ping"],
    [600_000, 0, "me"],
    [1_000_000, 300_000, "me"],
    [1_000_000, 500_000, "ping"],
  ])("now %d, last account check %d -> %s", (now, last, kind) => {
    expect(checkFor(now, last)).toBe(kind);
  });
});

// A script of what happens: "t" one minute passes, "f" the window gains focus, "x" the next check
// fails, "h" the next check hangs until "r" releases it, "s" the checks stop.
async function play(script: string): Promise<{ runs: string[]; logged: number }> {
  const runs: string[] = [];
  let failNext = false;
  let hangNext = false;
  let release: (() => void) | null = null;
  const logged = vi.spyOn(console, "error").mockImplementation(() => {});
  const checks = new BackgroundChecks((kind: CheckKind) => {
    runs.push(kind);
    if (hangNext) {
      hangNext = false;
      return new Promise<void>((resolve) => (release = resolve));
    }
    if (failNext) {
      failNext = false;
      return Promise.reject(new Error("offline"));
    }
    return Promise.resolve();
  });
  checks.start();
  for (const step of script) {
    if (step === "t") await vi.advanceTimersByTimeAsync(60_000);
    if (step === "f") await checks.onFocus();
    if (step === "x") failNext = true;
    if (step === "h") hangNext = true;
    if (step === "s") checks.stop();
    if (step === "r") {
      (release as (() => void) | null)?.();
      await vi.advanceTimersByTimeAsync(0);
    }
  }
  checks.stop();
  const count = logged.mock.calls.filter((call) => call[0] === "Velmoranth: background check failed, trying again later").length;
  logged.mockRestore();
  return { runs, logged: count };
}

describe("BackgroundChecks", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  test.each([
    ["nothing before the first minute", "", [], 0],
    ["pings for nine minutes, the account at the tenth", "tttttttttt", [..."ppppppppp", "me"], 0],
    ["the account once ten minutes have passed", "tttttttttttt", ["p", "p", "p", "p", "p", "p", "p", "p", "p", "me", "p", "p"], 0],
    ["focus checks the account and restarts the ten minutes", "tttttfttttttttttt", ["p", "p", "p", "p", "p", "me", "p", "p", "p", "p", "p", "p", "p", "p", "p", "me", "p"], 0],
    ["a failed ping is logged, the next tick pings", "xtt", ["p", "p"], 1],
    ["a failed account check is retried at the next tick", "tttttttttxttt", ["p", "p", "p", "p", "p", "p", "p", "p", "p", "me", "me", "p"], 1],
    ["a failed focus check leaves the ten minutes running", "tttttxftttttt", ["p", "p", "p", "p", "p", "me", "p", "p", "p", "p", "me", "p"], 1],
    ["a hanging check skips ticks and focus until it ends", "htttfrt", ["p", "p"], 0],
    ["stopped checks do nothing, not even on focus", "tsttf", ["p"], 0],
  ])("%s", async (_name, script, expected, logged) => {
    const result = await play(script);
    expect(result.runs.map((kind) => (kind === "ping" ? "p" : kind))).toEqual(expected);
    expect(result.logged).toBe(logged);
  });
});
