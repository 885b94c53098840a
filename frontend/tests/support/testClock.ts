// A clock the test moves by hand, so that schedules are checked by the times at which jobs run.
import type { Clock } from "../../src/stored/clock";

interface Timer {
  id: number;
  at: number;
  run: () => void;
}

export class TestClock implements Clock {
  time = 1_000_000;
  private timers: Timer[] = [];
  private nextId = 1;

  now(): number {
    return this.time;
  }

  setTimeout(run: () => void, ms: number): unknown {
    const timer = { id: this.nextId++, at: this.time + Math.max(0, ms), run };
    this.timers.push(timer);
    return timer.id;
  }

  clearTimeout(handle: unknown): void {
    this.timers = this.timers.filter((timer) => timer.id !== handle);
  }

  // When the waiting timers are due, earliest first.
  dueTimes(): number[] {
    return this.timers.map((timer) => timer.at).sort((a, b) => a - b);
  }

  // Moves the time on, running every timer that falls due on the way at its own time.
  advance(ms: number): void {
    const end = this.time + ms;
    for (;;) {
      const due = this.timers.filter((timer) => timer.at <= end).sort((a, b) => a.at - b.at || a.id - b.id)[0];
      if (!due) break;
      this.timers = this.timers.filter((timer) => timer !== due);
      this.time = due.at;
      due.run();
    }
    this.time = end;
  }

  advanceTo(time: number): void {
    this.advance(time - this.time);
  }
}
