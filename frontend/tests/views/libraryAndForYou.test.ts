// Likes and collections written through a real session's user data, and the for-you list's load
// with the real client against a loopback server.
import { afterAll, beforeAll, describe, expect, test, vi } from "vitest";
import { BackendClient } from "../../src/api/client";
import { defaultUserData, readUserDataFile } from "../../src/stored/userData";
import type { AccountRecord, UserData } from "../../src/types";
import { libraryActions } from "../../src/views/library/libraryActions";
import { ForYouLoad } from "../../src/views/sounds/forYouLoad";
import { startApiServer, type ApiServer } from "../support/apiServer";
import { TestClock } from "../support/testClock";
import { soundIds, storedSound } from "../stored/fixtures";
import { sessionWithData } from "../support/session";

const me = { email: "ana@example.com" } as AccountRecord;
const kick = storedSound("5");
const keys = storedSound("12");

async function session(data: UserData) {
  const saved: string[] = [];
  const clock = new TestClock();
  const opened = await sessionWithData(me, data, { clock, saved });
  return { opened, saved, clock };
}

describe("the library actions", () => {
  const start: UserData = { ...defaultUserData(), likes: [kick], collections: [{ id: "c1", name: "Ideas", samples: [kick] }, { id: "c2", name: "Other", samples: [] }] };

  test.each([
    ["a like", (a: ReturnType<typeof libraryActions>) => a.toggleLike(keys), ["5", "12"], [["5"], []]],
    ["an unlike", (a: ReturnType<typeof libraryActions>) => a.toggleLike(kick), [], [["5"], []]],
    ["added to a collection", (a: ReturnType<typeof libraryActions>) => a.addToCollection(keys, "c1"), ["5"], [["5", "12"], []]],
    ["added twice is there once", (a: ReturnType<typeof libraryActions>) => (a.addToCollection(kick, "c1"), a.addToCollection(kick, "c2"), a.addToCollection(kick, "c2")), ["5"], [["5"], ["5"]]],
    ["removed from a collection", (a: ReturnType<typeof libraryActions>) => a.removeFromCollection(kick, "c1"), ["5"], [[], []]],
    ["a collection that is gone is left alone", (a: ReturnType<typeof libraryActions>) => a.addToCollection(keys, "gone"), ["5"], [["5"], []]],
  ] as const)("%s, saved to the file", async (_name, act, likes, collections) => {
    const { opened, saved } = await session(start);
    act(libraryActions(opened));
    const data = opened.userData.current()!;
    expect(soundIds(data.likes)).toEqual(likes);
    expect(data.collections.map((c) => soundIds(c.samples))).toEqual(collections);
    opened.flush();
    await vi.waitFor(() => expect(saved.length).toBeGreaterThan(0));
    const file = readUserDataFile(saved.at(-1)!, me.email);
    expect(soundIds(file.data.likes)).toEqual(likes);
    opened.close();
  });

  test("without a session nothing happens and nothing breaks", () => {
    const actions = libraryActions(null);
    expect(() => (actions.toggleLike(kick), actions.addToCollection(kick, "c1"), actions.removeFromCollection(kick, "c1"))).not.toThrow();
  });
});

describe("for you", () => {
  let server: ApiServer;
  beforeAll(async () => {
    server = await startApiServer();
  });
  afterAll(() => server.close());

  test("loading, then the suggestions", async () => {
    let release = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    server.reply = async () => {
      await held;
      return { json: { packs: [], samples: [{ id: 8, name: "a" }, { id: 2, name: "b" }], because: ["Drums / Kicks"] } };
    };
    const load = new ForYouLoad(() => new BackendClient(server.base).forYou());
    load.load();
    expect(load.snapshot()).toEqual({ sounds: null, error: null });
    release();
    await vi.waitFor(() => expect(load.snapshot().sounds).not.toBeNull());
    expect(soundIds(load.snapshot().sounds!)).toEqual(["8", "2"]);
  });

  test("a failure shows its message; Try again loads, and a late first answer is dropped", async () => {
    server.reply = () => ({ status: 500, json: { error: { code: "oops", message: "Suggestions are down." } } });
    const asked: Promise<unknown>[] = [];
    const load = new ForYouLoad(() => {
      const answer = new BackendClient(server.base).forYou();
      asked.push(answer.catch(() => undefined));
      return answer;
    });
    load.load();
    await vi.waitFor(() => expect(load.snapshot().error).toBe("Suggestions are down."));
    expect(load.snapshot().sounds).toBeNull();
    let release = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    let calls = 0;
    server.reply = async () => {
      const mine = ++calls;
      if (mine === 1) await held;
      return { json: { packs: [], samples: mine === 1 ? [{ id: 1 }] : [{ id: 7 }, { id: 9 }], because: [] } };
    };
    load.load();
    await server.received(2);
    load.load();
    await vi.waitFor(() => expect(load.snapshot().sounds).not.toBeNull());
    release();
    await Promise.all(asked);
    expect(soundIds(load.snapshot().sounds!)).toEqual(["7", "9"]);
    expect(load.snapshot().error).toBeNull();
  });
});
