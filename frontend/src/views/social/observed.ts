// The state a dialog's controller holds for React: replaced whole, listeners told after each change.
export class Observed<S> {
  private listeners = new Set<() => void>();

  constructor(private state: S) {}

  readonly snapshot = (): S => this.state;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  protected change(patch: Partial<S>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of this.listeners) listener();
  }
}

export const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));
