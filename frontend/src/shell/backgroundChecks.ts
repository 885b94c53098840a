// While an account is shown, the page checks now and then that its session still stands: a cheap
// ping every minute, the account itself every ten minutes and whenever the window gains focus.

export type CheckKind = "me" | "ping";

export const tickMs = 60_000;
export const meEveryMs = 600_000;

export interface CheckClock {
  now(): number;
  // The run's promise is for test clocks that wait for a check to end.
  setInterval(run: () => Promise<void>, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

// Read at call time, so that fake timers installed by a test take effect.
export const systemClock: CheckClock = {
  now: () => Date.now(),
  setInterval: (run, ms) => setInterval(run, ms),
  clearInterval: (handle) => clearInterval(handle as ReturnType<typeof setInterval>),
};

export function checkFor(now: number, lastMeAt: number): CheckKind {
  return now - lastMeAt >= meEveryMs ? "me" : "ping";
}

// One at a time: a tick or a focus while a check runs is skipped. A failed check is logged and
// the next tick tries again; a failed account check does not count as the last one.
export class BackgroundChecks {
  private handle: unknown = null;
  private running = false;
  private lastMeAt: number;

  constructor(
    private readonly run: (kind: CheckKind) => Promise<unknown>,
    private readonly clock: CheckClock = systemClock,
    lastMeAt?: number
  ) {
    this.lastMeAt = lastMeAt ?? clock.now();
  }

  start(): void {
    if (this.handle === null) this.handle = this.clock.setInterval(() => this.check(null), tickMs);
  }

  stop(): void {
    if (this.handle !== null) this.clock.clearInterval(this.handle);
    this.handle = null;
  }

  // The account was fetched by someone else (start-up, sign-in).
  noteMe(at: number = this.clock.now()): void {
    this.lastMeAt = at;
  }

  onFocus(): Promise<void> {
    return this.check("me");
  }

  async check(forced: CheckKind | null): Promise<void> {
    if (this.running || this.handle === null) return;
    const startedAt = this.clock.now();
    const kind = forced ?? checkFor(startedAt, this.lastMeAt);
    this.running = true;
    try {
      await this.run(kind);
      if (kind === "me") this.lastMeAt = startedAt;
    } catch (error) {
      console.error("Velmoranth: background check failed, trying again later", error);
    } finally {
      this.running = false;
    }
  }
}
