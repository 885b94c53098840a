import { describe, expect, test } from "vitest";
import { ApiError } from "../../src/api/ApiError";
import { endsSession, eventOutcome, failureOutcome, sessionEndedNotice } from "../../src/shell/failures";
import type { AuthEvent } from "../../src/types";

const network = "Can't reach Velmoranth. Check your internet connection and try again.";

describe("failureOutcome", () => {
  test.each([
    ["401", new ApiError(401, "unauthorized", "Not signed in"), { kind: "signedOut", notice: sessionEndedNotice }],
    ["401 from another device", new ApiError(401, "device_mismatch", "Signed in on another computer."), { kind: "signedOut", notice: "Signed in on another computer." }],
    ["403 blocked", new ApiError(403, "account_blocked", "This account is blocked."), { kind: "signedOut", notice: "This account is blocked." }],
    ["403 suspended", new ApiError(403, "account_suspended", "Suspended until Monday."), { kind: "signedOut", notice: "Suspended until Monday." }],
    ["403 for anything else", new ApiError(403, "forbidden", "Premium only."), { kind: "offline", message: "Premium only." }],
    ["426", new ApiError(426, "update_required", "Please update."), { kind: "update", message: "Please update." }],
    ["no answer", new ApiError(0, "network", network), { kind: "offline", message: network }],
    ["500", new ApiError(500, "http_error", "Request failed (HTTP 500)."), { kind: "offline", message: "Request failed (HTTP 500)." }],
    ["a native failure", new Error("Velmoranth could not read ui-state (500)"), { kind: "offline", message: "Velmoranth could not read ui-state (500)" }],
    ["an error named so without a status", Object.assign(new Error("odd"), { name: "ApiError" }), { kind: "offline", message: "odd" }],
    ["a thrown text", "broken", { kind: "offline", message: "broken" }],
    ["nothing", undefined, { kind: "offline", message: "Something went wrong." }],
  ])("%s", (_name, error, outcome) => {
    expect(failureOutcome(error)).toEqual(outcome);
    expect(endsSession(failureOutcome(error))).toBe(outcome.kind !== "offline");
  });
});

describe("eventOutcome", () => {
  test.each<[AuthEvent, unknown]>([
    [{ kind: "update", message: "Please update." }, { kind: "update", message: "Please update." }],
    [{ kind: "signed_out", message: "" }, { kind: "signedOut", notice: sessionEndedNotice }],
    [{ kind: "signed_out", message: "Signed in on another computer." }, { kind: "signedOut", notice: "Signed in on another computer." }],
    [{ kind: "blocked", message: "This account is blocked." }, { kind: "signedOut", notice: "This account is blocked." }],
    [{ kind: "blocked", message: "" }, { kind: "signedOut", notice: sessionEndedNotice }],
  ])("%j", (event, outcome) => {
    expect(eventOutcome(event)).toEqual(outcome);
  });
});
