// The signed-in account's user data as the page holds it, read once per account and written back
// whole, never more often than the file's size makes sensible. Message thread only.
import { loadUserData, saveUserData } from "../native/wrapper";
import type { UserData } from "../types";
import { SpacedJob, systemClock, type Clock } from "./clock";
import { defaultUserData, mergeUserData, readUserDataFile, writeUserDataFile } from "./userData";

export interface UserDataIo {
  load(): Promise<string>;
  save(text: string): Promise<boolean>;
}

// Where "pagehide" arrives from; the window in the page.
export interface PageEvents {
  addEventListener(type: "pagehide", listener: () => void): void;
  removeEventListener(type: "pagehide", listener: () => void): void;
}

export const saveFailedMessage = "Could not save your likes and collections.";

// The library and the jobs can be long, so changes to them are written less often.
export const saveSpacing = { light: 100, heavy: 1_200 } as const;

const nativeIo: UserDataIo = { load: loadUserData, save: saveUserData };

function windowEvents(): PageEvents | null {
  const target = globalThis as Partial<PageEvents>;
  return typeof target.addEventListener === "function" ? (target as PageEvents) : null;
}

function sameValue(a: unknown, b: unknown): boolean {
  return a === b || JSON.stringify(a) === JSON.stringify(b);
}

export interface UpdateOptions {
  // The library or the jobs changed; said by the caller, or seen from the lists being replaced.
  heavy?: boolean;
}

export class UserDataStore {
  private data: UserData = defaultUserData();
  private owner = "";
  private others: [string, unknown][] = [];
  private readFinished = false;
  private savingAllowed = false;
  private changedBeforeRead = false;
  private heavyBeforeRead = false;
  private prefsTouched = false;
  private message: string | null = null;
  private session = 0;
  private listening: PageEvents | null = null;
  private readonly listeners = new Set<() => void>();
  private readonly saver: SpacedJob;
  private readonly onPageHide = () => this.flush();

  constructor(
    private readonly io: UserDataIo = nativeIo,
    clock: Clock = systemClock,
    private readonly events: PageEvents | null = windowEvents()
  ) {
    this.saver = new SpacedJob(() => this.save(), clock);
  }

  // Starts the account's session: the page's data is usable at once and what the user changes
  // before the file arrives is merged into it.
  async open(owner: string): Promise<void> {
    this.flush();
    const session = ++this.session;
    this.data = defaultUserData();
    this.owner = owner;
    this.others = [];
    this.readFinished = false;
    this.savingAllowed = false;
    this.changedBeforeRead = false;
    this.heavyBeforeRead = false;
    this.prefsTouched = false;
    this.message = null;
    this.listen(true);
    this.notify();

    let text: string;
    try {
      text = await this.io.load();
    } catch (error) {
      if (session !== this.session) return;
      // Saving stays off: a file that could not be read must not be replaced by one without it.
      this.readFinished = true;
      this.message = error instanceof Error ? error.message : String(error);
      this.notify();
      return;
    }
    if (session !== this.session) return;

    let file = { data: defaultUserData(), others: [] as [string, unknown][], owner };
    try {
      file = readUserDataFile(text, owner);
    } catch (error) {
      // The next save replaces the damaged file.
      this.message = error instanceof Error ? error.message : String(error);
    }
    this.owner = file.owner;
    this.others = file.others;
    this.data = this.changedBeforeRead ? mergeUserData(file.data, this.data, this.prefsTouched) : file.data;
    this.readFinished = true;
    this.savingAllowed = true;
    if (this.changedBeforeRead) this.saver.request(this.heavyBeforeRead ? saveSpacing.heavy : saveSpacing.light);
    this.notify();
  }

  // The signed-in view closes: what is pending is written, late answers are ignored.
  close(): void {
    this.flush();
    this.session++;
    this.savingAllowed = false;
    this.listen(false);
  }

  // Bound, so that React's useSyncExternalStore can take them as they are.
  readonly current = (): UserData => this.data;

  accountKey(): string {
    return this.owner;
  }

  update(change: (data: UserData) => UserData, options: UpdateOptions = {}): void {
    const before = this.data;
    const after = change(before);
    if (after === before) return;
    this.data = after;
    if (!sameValue(before.prefs, after.prefs)) this.prefsTouched = true;
    const heavy = options.heavy ?? (before.library !== after.library || before.jobs !== after.jobs);
    if (!this.readFinished) {
      this.changedBeforeRead = true;
      this.heavyBeforeRead ||= heavy;
    } else if (this.savingAllowed) {
      this.saver.request(heavy ? saveSpacing.heavy : saveSpacing.light);
    }
    this.notify();
  }

  flush(): void {
    this.saver.flush();
  }

  // The text for the page's error banner, or null.
  readonly error = (): string | null => this.message;

  dismissError(): void {
    if (this.message === null) return;
    this.message = null;
    this.notify();
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  private save(): void {
    if (!this.savingAllowed) return;
    const text = writeUserDataFile(this.owner, this.others, this.data);
    this.io.save(text).then(
      (saved) => {
        if (!saved) this.showError(saveFailedMessage);
      },
      (error: unknown) => {
        console.error("Velmoranth: saveUserData failed", error);
        this.showError(saveFailedMessage);
      }
    );
  }

  private showError(message: string): void {
    this.message = message;
    this.notify();
  }

  private listen(on: boolean): void {
    if (on && !this.listening && this.events) {
      this.events.addEventListener("pagehide", this.onPageHide);
      this.listening = this.events;
    } else if (!on && this.listening) {
      this.listening.removeEventListener("pagehide", this.onPageHide);
      this.listening = null;
    }
  }

  private notify(): void {
    for (const listener of [...this.listeners]) listener();
  }
}
