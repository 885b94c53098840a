// A clock the test moves by hand; a tick waits for the check it starts.
import type { CheckClock } from "../../src/shell/backgroundChecks";

export class CheckTestClock implements CheckClock {
  time = 1_800_000_000_000;
  private timers = new Map<number, { run: () => Promise<void>; ms: number }>();
  private nextId = 1;

  now = (): number => this.time;

  setInterval = (run: () => Promise<void>, ms: number): unknown => {
    const id = this.nextId++;
    this.timers.set(id, { run, ms });
    return id;
  };

  clearInterval = (handle: unknown): void => {
    this.timers.delete(handle as number);
  };

  active(): number {
    return this.timers.size;
  }

  // Moves one interval on and runs what was due, waiting for it.
  async tick(): Promise<void> {
    const due = [...this.timers.values()];
    this.time += due[0]?.ms ?? 60_000;
    await Promise.all(due.map((timer) => timer.run()));
  }
}
