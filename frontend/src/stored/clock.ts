// The time and the timers the stored texts schedule their writes with; tests hand in their own.
export interface Clock {
  now(): number;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

// Looks the globals up on every call, so that timers replaced after start-up are the ones used.
export const systemClock: Clock = {
  now: () => Date.now(),
  setTimeout: (run, ms) => globalThis.setTimeout(run, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof globalThis.setTimeout>),
};

// Runs a job at most once per pending request, no earlier than `spacing` ms after the job last
// started; a further request before it runs replaces the pending one.
export class SpacedJob {
  private handle: unknown = null;
  private lastRun = Number.NEGATIVE_INFINITY;

  constructor(private readonly job: () => void, private readonly clock: Clock = systemClock) {}

  request(spacing: number): void {
    this.cancel();
    const wait = Math.max(0, spacing - (this.clock.now() - this.lastRun));
    this.handle = this.clock.setTimeout(() => this.runNow(), wait);
  }

  pending(): boolean {
    return this.handle !== null;
  }

  // Runs the pending job at once (page hidden, view closing); nothing happens when none is pending.
  flush(): void {
    if (this.handle !== null) this.runNow();
  }

  cancel(): void {
    if (this.handle !== null) this.clock.clearTimeout(this.handle);
    this.handle = null;
  }

  private runNow(): void {
    this.cancel();
    this.lastRun = this.clock.now();
    this.job();
  }
}
