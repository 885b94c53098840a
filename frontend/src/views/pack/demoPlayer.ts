// The pack's demo, played by the page itself: the preview stops first, and a preview that starts
// later pauses the demo (through the demo gate).
export type DemoState = "idle" | "loading" | "playing";

export interface DemoAudio {
  play(): Promise<void>;
  pause(): void;
  onEnded(handler: () => void): void;
}

export interface DemoDeps {
  demoUrl(packId: number): Promise<string>;
  stopPreview(): void;
  makeAudio(url: string): DemoAudio;
  register(pause: () => void): () => void;
  onChange(state: DemoState): void;
  onError(message: string): void;
}

export const noDemoText = "This pack has no demo.";

export class DemoPlayer {
  private state: DemoState = "idle";
  private audio: DemoAudio | null = null;
  // Bumped by every stop, so that a link or a start arriving late plays nothing.
  private run = 0;
  private readonly unregister: () => void;

  constructor(private readonly packId: number, private readonly deps: DemoDeps) {
    this.unregister = deps.register(() => this.stop());
  }

  current(): DemoState {
    return this.state;
  }

  toggle(): void {
    if (this.state === "idle") void this.start();
    else this.stop();
  }

  stop(): void {
    this.run++;
    this.audio?.pause();
    this.audio = null;
    this.set("idle");
  }

  dispose(): void {
    this.stop();
    this.unregister();
  }

  private async start(): Promise<void> {
    const run = ++this.run;
    this.deps.stopPreview();
    this.set("loading");
    try {
      const url = await this.deps.demoUrl(this.packId);
      if (run !== this.run) return;
      if (url === "") throw new Error(noDemoText);
      const audio = this.deps.makeAudio(url);
      this.audio = audio;
      audio.onEnded(() => {
        if (run === this.run) this.stop();
      });
      await audio.play();
      if (run === this.run) this.set("playing");
    } catch (error) {
      if (run !== this.run) return;
      this.stop();
      this.deps.onError(error instanceof Error ? error.message : String(error));
    }
  }

  private set(state: DemoState): void {
    if (state === this.state) return;
    this.state = state;
    this.deps.onChange(state);
  }
}

// The browser's own player.
export function htmlAudio(url: string): DemoAudio {
  const element = new Audio(url);
  return {
    play: () => element.play(),
    pause: () => element.pause(),
    onEnded: (handler) => element.addEventListener("ended", handler),
  };
}
