// A ready session whose user-data file holds the given record, once the page has read it.
import { expect, vi } from "vitest";
import { openReadySession } from "../../src/shell/readySession";
import type { ReadySession } from "../../src/shell/readySessionTypes";
import { writeUserDataFile } from "../../src/stored/userData";
import type { Clock } from "../../src/stored/clock";
import type { AccountRecord, UserData } from "../../src/types";
import { TestClock } from "./testClock";

export async function sessionWithData(me: AccountRecord, data: UserData, options: { clock?: Clock; saved?: string[] } = {}): Promise<ReadySession> {
  const session = openReadySession(me, null, {
    userData: { load: async () => writeUserDataFile(me.email, [], data), save: async (text) => (options.saved?.push(text), true) },
    setUiState: async () => true,
    clock: options.clock ?? new TestClock(),
    events: null,
  });
  await vi.waitFor(() => expect(session.userData.current()).not.toBeNull());
  return session;
}
