import { expect, test } from "vitest";
import { openReadySession } from "../../src/shell/readySession";
import { readWindowPlace } from "../../src/stored/windowPlace";
import type { AccountRecord, UserData, WindowPlace } from "../../src/types";
import { TestClock } from "../support/testClock";

const me: AccountRecord = {
  announcements: [],
  app: { latest: "", updateUrl: "" },
  email: "ana@example.com",
  name: "Ana",
  watermark: true,
  plan: { active: false, name: null, expiresAt: null },
};

const restored: WindowPlace = readWindowPlace(
  JSON.stringify({ v: 1, account: me.email, history: { entries: [{ view: { kind: "likes" }, filters: {} }], index: 0 }, query: "kick" })
)!;

async function open(file: string) {
  const clock = new TestClock();
  const saved: string[] = [];
  const places: string[] = [];
  const session = openReadySession(me, restored, {
    userData: { load: async () => file, save: async (text) => (saved.push(text), true) },
    setUiState: async (text) => (places.push(text), true),
    clock,
    events: null,
  });
  await new Promise((resolve) => setTimeout(resolve, 0));
  return { session, clock, saved, places };
}

const seenAt = (at: number) => (data: UserData): UserData => ({ ...data, seenAt: at });

test("the account's data: read for its owner, saved 100 ms after the last save, written at once on closing", async () => {
  const other = { version: 2, seenAt: 7 };
  const { session, clock, saved } = await open(JSON.stringify({ version: 3, last: "bob@example.com", accounts: { "bob@example.com": other, [me.email]: { version: 2, seenAt: 5 } } }));
  expect(session.userData.current()?.seenAt).toBe(5);
  session.userData.update(seenAt(6));
  clock.advance(0);
  expect(saved.length).toBe(1);
  session.userData.update(seenAt(7));
  clock.advance(99);
  expect(saved.length).toBe(1);
  clock.advance(1);
  expect(saved.length).toBe(2);
  session.userData.update(seenAt(8));
  session.close();
  expect(saved.length).toBe(3);
  const file = JSON.parse(saved[2]!) as { last: string; accounts: Record<string, { seenAt: number }> };
  expect(file.last).toBe(me.email);
  expect(file.accounts[me.email]?.seenAt).toBe(8);
  expect(file.accounts["bob@example.com"]).toEqual(other);
  // Closed: nothing more is taken or written.
  expect(session.userData.current()).toBeNull();
  session.userData.update(seenAt(9));
  clock.advance(10_000);
  expect(saved.length).toBe(3);
});

test("the window's place: the restored one stands unwritten until a view changes it", async () => {
  const { session, clock, places } = await open("");
  expect(session.windowPlace.current()).toEqual(restored);
  clock.advance(10_000);
  expect(places).toEqual([]);
  const queries = () => places.map((text) => readWindowPlace(text)?.query);
  session.windowPlace.set({ ...restored, query: "snare" });
  clock.advance(0);
  expect(queries()).toEqual(["snare"]);
  session.windowPlace.set({ ...restored, query: "tom" });
  clock.advance(399);
  expect(queries()).toEqual(["snare"]);
  clock.advance(1);
  expect(queries()).toEqual(["snare", "tom"]);
  session.windowPlace.set({ ...restored, query: "hat" });
  session.flush();
  expect(queries()).toEqual(["snare", "tom", "hat"]);
  session.windowPlace.set({ ...restored, query: "clap" });
  session.close();
  expect(queries()).toEqual(["snare", "tom", "hat", "clap"]);
  expect(session.windowPlace.current()).toBeNull();
});
