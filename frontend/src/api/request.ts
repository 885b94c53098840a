// The one way to the backend: the device's headers, the sign-in token, a 20 s limit, JSON both
// ways, and every failure turned into an ApiError, reported to the shell first when it ends the
// session.
import type { AuthEvent, LocalAccount } from "../types";
import { ApiError, badResponse, networkError } from "./ApiError";
import { cut, isObject } from "./fields";

export const REQUEST_TIMEOUT_MS = 20_000;

export interface RequestOptions {
  timeoutMs?: number;
}

// Undefined stands for "no JSON": an empty body, or one that does not parse.
function parseJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

export class RequestClient {
  readonly base: string;
  private readonly timeoutMs: number;
  private localAccount: LocalAccount | null = null;
  private token: string | null = null;
  private readonly listeners = new Set<(event: AuthEvent) => void>();

  constructor(base: string, options: RequestOptions = {}) {
    this.base = base.replace(/\/$/, "");
    this.timeoutMs = options.timeoutMs ?? REQUEST_TIMEOUT_MS;
  }

  setLocalAccount(account: LocalAccount): void {
    this.localAccount = { ...account };
  }

  setToken(token: string | null): void {
    this.token = token === "" ? null : token;
  }

  hasToken(): boolean {
    return this.token !== null;
  }

  onAuthEvent(listener: (event: AuthEvent) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private headers(hasBody: boolean): Record<string, string> {
    const headers: Record<string, string> = {};
    if (this.localAccount !== null) {
      headers["X-Device-Id"] = this.localAccount.deviceId;
      headers["X-App-Version"] = this.localAccount.appVersion;
      headers["X-Device-OS"] = cut(this.localAccount.os, 60);
    }
    if (this.token !== null) headers.Authorization = `Bearer ${this.token}`;
    if (hasBody) headers["Content-Type"] = "application/json";
    return headers;
  }

  // The parsed JSON answer of a succeeding request.
  async request(method: string, path: string, body?: unknown): Promise<unknown> {
    const sentToken = this.token;
    const init: RequestInit = { method, headers: this.headers(body !== undefined) };
    if (body !== undefined) init.body = JSON.stringify(body);
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), this.timeoutMs);
    let status: number;
    let ok: boolean;
    let answer: unknown;
    try {
      const response = await fetch(this.base + path, { ...init, signal: abort.signal });
      status = response.status;
      ok = response.ok;
      answer = parseJson(await response.text());
    } catch {
      throw networkError();
    } finally {
      clearTimeout(timer);
    }
    if (!ok) throw this.failure(status, answer, sentToken);
    if (answer === undefined) throw badResponse(status);
    return answer;
  }

  private failure(status: number, answer: unknown, sentToken: string | null): ApiError {
    const error = isObject(answer) && isObject(answer.error) ? answer.error : {};
    const code = typeof error.code === "string" && error.code !== "" ? error.code : "http_error";
    const message =
      typeof error.message === "string" && error.message !== "" ? error.message : `Request failed (HTTP ${status}).`;
    // Only a refusal of the token still held ends the session: one sent before a sign-in, or
    // after a sign-out, is no news about the current one.
    const session = sentToken !== null && sentToken === this.token;
    if (status === 426) this.report({ kind: "update", message });
    else if (session && status === 401) this.report({ kind: "signed_out", message: code === "device_mismatch" ? message : "" });
    else if (session && status === 403 && (code === "account_blocked" || code === "account_suspended"))
      this.report({ kind: "blocked", message });
    return new ApiError(status, code, message);
  }

  // A listener that throws must not change the error the caller gets.
  private report(event: AuthEvent): void {
    for (const listener of [...this.listeners]) {
      try {
        listener(event);
      } catch (error) {
        queueMicrotask(() => {
          throw error;
        });
      }
    }
  }
}
