// What the shell does when start-up, a sign-in or the client's authentication events go wrong.
import type { AuthEvent } from "../types";

export const sessionEndedNotice = "Your session ended. Please sign in again.";

export type FailureOutcome =
  | { kind: "signedOut"; notice: string }
  | { kind: "update"; message: string }
  | { kind: "offline"; message: string };

interface ApiFailure {
  status: number;
  code: string;
  message: string;
}

// By name rather than by class, so that a failure raised by any copy of the client counts.
function asApiFailure(error: unknown): ApiFailure | null {
  if (!(error instanceof Error) || error.name !== "ApiError") return null;
  const { status, code } = error as Error & { status?: unknown; code?: unknown };
  return typeof status === "number" && typeof code === "string" ? { status, code, message: error.message } : null;
}

export function messageOf(error: unknown): string {
  if (error instanceof Error && error.message !== "") return error.message;
  if (typeof error === "string" && error !== "") return error;
  return "Something went wrong.";
}

export function failureOutcome(error: unknown): FailureOutcome {
  const failure = asApiFailure(error);
  if (failure?.status === 401)
    return { kind: "signedOut", notice: failure.code === "device_mismatch" ? failure.message : sessionEndedNotice };
  if (failure?.status === 403 && failure.code.startsWith("account_")) return { kind: "signedOut", notice: failure.message };
  if (failure?.status === 426) return { kind: "update", message: failure.message };
  return { kind: "offline", message: messageOf(error) };
}

// The failures that end or block the session; the rest are the network's or the server's and
// leave an account already on screen as it is.
export function endsSession(outcome: FailureOutcome): boolean {
  return outcome.kind !== "offline";
}

export function eventOutcome(event: AuthEvent): FailureOutcome {
  if (event.kind === "update") return { kind: "update", message: event.message };
  return { kind: "signedOut", notice: event.message !== "" ? event.message : sessionEndedNotice };
}
