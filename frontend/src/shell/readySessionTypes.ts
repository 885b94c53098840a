// What the shell keeps open for a signed-in account: its user data and its window place.
import type { UserData, WindowPlace } from "../types";

export interface ReadySession {
  readonly owner: string;
  userData: {
    current(): UserData | null;
    update(change: (data: UserData) => UserData, options?: { heavy?: boolean }): void;
    flush(): void;
  };
  // For the view: told after every change of the data or of its error text.
  userDataStatus: {
    subscribe(listener: () => void): () => void;
    // The text for the page's error banner (the file could not be read or saved), or null.
    error(): string | null;
    dismissError(): void;
  };
  windowPlace: {
    current(): WindowPlace | null;
    set(place: WindowPlace): void;
  };
  // Writes whatever is pending (the page is hidden).
  flush(): void;
  // Writes whatever is pending and stops (the account's view closes).
  close(): void;
}
