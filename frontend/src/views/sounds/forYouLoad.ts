// The suggestions of the for-you list, asked for once each time the view opens.
import type { ForYouAnswer, Sound } from "../../types";

export interface ForYouState {
  // null while the first answer is on its way.
  sounds: Sound[] | null;
  error: string | null;
}

export class ForYouLoad {
  private state: ForYouState = { sounds: null, error: null };
  private readonly listeners = new Set<() => void>();
  private serial = 0;

  constructor(private readonly forYou: () => Promise<ForYouAnswer>) {}

  readonly snapshot = (): ForYouState => this.state;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  load(): void {
    const serial = ++this.serial;
    this.change({ sounds: this.state.sounds, error: null });
    this.forYou().then(
      (answer) => {
        if (serial === this.serial) this.change({ sounds: answer.samples, error: null });
      },
      (error: unknown) => {
        if (serial === this.serial) this.change({ sounds: this.state.sounds, error: error instanceof Error ? error.message : String(error) });
      }
    );
  }

  dispose(): void {
    this.serial++;
  }

  private change(state: ForYouState): void {
    this.state = state;
    for (const listener of this.listeners) listener();
  }
}
