// The library & storage dialog's work: the program's library answers, one operation at a time.
import type { ChosenLibraryFolder, LibraryInfo } from "../../types";
import { messageOf } from "../../shell/failures";
import { folderNotOpenedText } from "./accountMenu";
import { clearedText, folderChangedText, folderNotWritableText } from "./libraryTexts";

export interface LibraryDeps {
  getLibraryInfo(): Promise<LibraryInfo>;
  chooseLibraryFolder(): Promise<ChosenLibraryFolder | null>;
  resetLibraryFolder(): Promise<LibraryInfo>;
  clearPreviewCache(): Promise<number>;
  revealLibrary(): Promise<boolean>;
  syncAll(): void;
}

export interface LibraryState {
  info: LibraryInfo | null;
  busy: boolean;
  // The last outcome; an error is shown as one.
  message: { text: string; error: boolean } | null;
}

export class LibraryController {
  private state: LibraryState = { info: null, busy: false, message: null };
  private readonly listeners = new Set<() => void>();
  private closed = false;

  constructor(private readonly deps: LibraryDeps) {}

  readonly snapshot = (): LibraryState => this.state;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  // The dialog went away: late answers change nothing.
  close(): void {
    this.closed = true;
    this.listeners.clear();
  }

  load(): Promise<void> {
    return this.run(async () => {
      this.set({ info: await this.deps.getLibraryInfo() });
    });
  }

  open(): Promise<void> {
    return this.run(async () => {
      if (!(await this.deps.revealLibrary())) this.say(folderNotOpenedText, true);
    });
  }

  change(): Promise<void> {
    return this.run(async () => {
      const chosen = await this.deps.chooseLibraryFolder();
      if (chosen === null) return;
      if (chosen.ok) this.set({ info: chosen.info, message: { text: folderChangedText, error: false } });
      else this.say(folderNotWritableText, true);
    });
  }

  useDefault(): Promise<void> {
    return this.run(async () => {
      this.set({ info: await this.deps.resetLibraryFolder(), message: null });
    });
  }

  clearCache(): Promise<void> {
    return this.run(async () => {
      const removed = await this.deps.clearPreviewCache();
      const info = await this.deps.getLibraryInfo();
      this.set({ info, message: { text: clearedText(removed), error: false } });
    });
  }

  syncAll(): void {
    this.deps.syncAll();
  }

  private async run(work: () => Promise<void>): Promise<void> {
    if (this.state.busy || this.closed) return;
    this.set({ busy: true });
    try {
      await work();
    } catch (error) {
      this.say(messageOf(error), true);
    } finally {
      this.set({ busy: false });
    }
  }

  private say(text: string, error: boolean): void {
    this.set({ message: { text, error } });
  }

  private set(change: Partial<LibraryState>): void {
    if (this.closed) return;
    this.state = { ...this.state, ...change };
    for (const listener of this.listeners) listener();
  }
}
