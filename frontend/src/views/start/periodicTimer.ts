// A repeating job on the injectable clock (which has only one-shot timers).
import type { Clock } from "../../stored/clock";

export class PeriodicTimer {
  private handle: unknown = null;

  constructor(
    private readonly clock: Clock,
    private readonly everyMs: number,
    private readonly job: () => void
  ) {}

  start(): void {
    this.stop();
    this.handle = this.clock.setTimeout(() => this.tick(), this.everyMs);
  }

  stop(): void {
    if (this.handle !== null) this.clock.clearTimeout(this.handle);
    this.handle = null;
  }

  private tick(): void {
    this.handle = this.clock.setTimeout(() => this.tick(), this.everyMs);
    this.job();
  }
}
