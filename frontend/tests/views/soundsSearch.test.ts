// The sounds view's search with the real client: the typed query after 300 ms without typing, pages
// of 100 while the server has more, late answers of a changed search dropped, failures and "Try
// again" against a loopback server; the spelling suggestion against the real catalogue service.
import { afterAll, beforeAll, describe, expect, test, vi } from "vitest";
import { BackendClient } from "../../src/api/client";
import { repairFilters } from "../../src/stored/windowPlace";
import type { Filters, SamplesQuery, Sort } from "../../src/types";
import { SoundsSearch } from "../../src/views/sounds/soundsSearch";
import { startApiServer, type ApiServer, type Reply, type SeenRequest } from "../support/apiServer";
import { startCatalogueService, type CatalogueService } from "../support/catalogueService";
import { TestClock } from "../support/testClock";

const filters = (fields: Partial<Filters> = {}): Filters => ({ ...repairFilters(undefined), ...fields });
const recentFirst: Sort = { field: "recent", ascending: false };

// A catalogue of `total` sounds answering pages as the real one does.
function pages(total: number, request: SeenRequest): Reply {
  const url = new URL(request.url, "http://x");
  const offset = Number(url.searchParams.get("offset") ?? 0);
  const limit = Number(url.searchParams.get("limit") ?? 100);
  const q = [url.searchParams.get("q"), url.searchParams.get("type")].filter((x) => x).join(" ");
  const ids = Array.from({ length: Math.max(0, Math.min(limit, total - offset)) }, (_, i) => offset + i + 1);
  return { json: { samples: ids.map((id) => ({ id, packId: 1, packName: "P", name: `${q || "sound"} ${id}` })), hasMore: offset + limit < total, didYouMean: null } };
}

let server: ApiServer;
beforeAll(async () => {
  server = await startApiServer();
});
afterAll(() => server.close());

function searchOn(client: BackendClient) {
  const clock = new TestClock();
  const sent: { at: number; query: SamplesQuery; settled: Promise<unknown> }[] = [];
  const search = new SoundsSearch({
    clock,
    samples: (query) => {
      const answer = client.samples(query);
      sent.push({ at: clock.now(), query, settled: answer.catch(() => undefined) });
      return answer;
    },
  });
  const settled = () => Promise.all(sent.map((s) => s.settled));
  return { clock, sent, search, settled, start: clock.now() };
}

type Step = { q?: string; filters?: Partial<Filters>; sort?: Sort; wait: number };

describe("when the search goes out", () => {
  test.each<[string, Step[], [number, string, string][]]>([
    ["the first search at once", [{ q: "", wait: 0 }], [[0, "", ""]]],
    ["a restored query at once", [{ q: "808", wait: 0 }], [[0, "808", ""]]],
    ["typing: one search 300 ms after the last key", [{ q: "", wait: 0 }, { q: "k", wait: 100 }, { q: "ki", wait: 100 }, { q: "kic", wait: 299 }, { q: "kic", wait: 1 }],
      [[0, "", ""], [500, "kic", ""]]],
    ["a pause of 300 ms between keys sends each", [{ q: "", wait: 0 }, { q: "a", wait: 300 }, { q: "ab", wait: 300 }], [[0, "", ""], [300, "a", ""], [600, "ab", ""]]],
    ["blanks around the query change nothing", [{ q: "kick", wait: 0 }, { q: " kick ", wait: 1000 }], [[0, "kick", ""]]],
    ["typing back to the sent query sends nothing", [{ q: "kick", wait: 0 }, { q: "kic", wait: 100 }, { q: "kick", wait: 1000 }], [[0, "kick", ""]]],
    ["a filter goes at once, with the text typed so far", [{ q: "", wait: 0 }, { q: "ta", wait: 100 }, { q: "ta", filters: { type: "loop" }, wait: 1000 }],
      [[0, "", ""], [100, "ta", "loop"]]],
    ["a sort goes at once", [{ q: "", wait: 0 }, { q: "", sort: { field: "name", ascending: true }, wait: 0 }], [[0, "", ""], [0, "", "name asc"]]],
    ["an ignored BPM text sends nothing new", [{ q: "", wait: 0 }, { q: "", filters: { bpmMin: "abc" }, wait: 1000 }], [[0, "", ""]]],
  ])("%s", async (_name, steps, expected) => {
    server.reply = (request) => pages(3, request);
    const { clock, sent, search, settled, start } = searchOn(new BackendClient(server.base));
    for (const step of steps) {
      search.set(step.q ?? "", filters(step.filters), step.sort ?? recentFirst);
      clock.advance(step.wait);
    }
    await settled();
    const extra = (q: SamplesQuery) => [q.type, q.sort === "recent" ? undefined : `${q.sort} ${q.dir}`].filter((x) => x !== undefined).join(" ");
    expect(sent.map((s) => [s.at - start, s.query.q, extra(s.query)])).toEqual(expected);
    search.dispose();
  });
});

describe("pages and late answers", () => {
  test("pages of 100 while the server has more, never two at once", async () => {
    server.reply = (request) => pages(250, request);
    const { sent, search } = searchOn(new BackendClient(server.base));
    search.set("", filters(), recentFirst);
    search.more();
    await vi.waitFor(() => expect(search.snapshot().loading).toBe(false));
    expect([search.snapshot().sounds.length, search.snapshot().hasMore]).toEqual([100, true]);
    search.more();
    search.more();
    await vi.waitFor(() => expect(search.snapshot().sounds.length).toBe(200));
    search.more();
    await vi.waitFor(() => expect(search.snapshot().sounds.length).toBe(250));
    expect(search.snapshot().hasMore).toBe(false);
    search.more();
    expect(sent.map((s) => [s.query.offset, s.query.limit])).toEqual([[0, 100], [100, 100], [200, 100]]);
  });

  test("an answer to a search that has changed is dropped, a page of it too", async () => {
    let release = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    server.reply = async (request) => {
      if (request.url.includes("q=old")) await held;
      return pages(250, request);
    };
    const { search, settled } = searchOn(new BackendClient(server.base));
    search.set("new", filters(), recentFirst);
    await vi.waitFor(() => expect(search.snapshot().sounds.length).toBe(100));
    search.set("old", filters({ type: "loop" }), recentFirst);
    search.set("new", filters({ type: "oneshot" }), recentFirst);
    await vi.waitFor(() => expect(search.snapshot().loading).toBe(false));
    search.more();
    // The page asked for under the first filters must not land on the list of the latest ones.
    search.set("new", filters({ type: "loop" }), recentFirst);
    await vi.waitFor(() => expect(search.snapshot().loading).toBe(false));
    // The oldest answer lands last.
    release();
    await settled();
    const shown = search.snapshot();
    expect([shown.sounds.length, shown.sounds[0]!.name, shown.sounds[99]!.name, shown.error]).toEqual([100, "new loop 1", "new loop 100", null]);
  });

  test("a failed first page shows its message and no old rows; Try again asks again", async () => {
    server.reply = (request) => pages(150, request);
    const { sent, search } = searchOn(new BackendClient(server.base));
    search.set("", filters(), recentFirst);
    await vi.waitFor(() => expect(search.snapshot().sounds.length).toBe(100));
    server.reply = () => ({ status: 503, json: { error: { code: "busy", message: "The catalogue is busy." } } });
    search.set("", filters({ key: "Am" }), recentFirst);
    await vi.waitFor(() => expect(search.snapshot().error).toBe("The catalogue is busy."));
    expect(search.snapshot().sounds).toEqual([]);
    server.reply = (request) => pages(150, request);
    search.retry();
    await vi.waitFor(() => expect(search.snapshot().sounds.length).toBe(100));
    expect(sent.map((s) => [s.query.offset, s.query.key])).toEqual([[0, undefined], [0, "Am"], [0, "Am"]]);
  });

  test("a failed later page keeps the rows; Try again asks for that page", async () => {
    server.reply = (request) => pages(150, request);
    const { sent, search } = searchOn(new BackendClient(server.base));
    search.set("", filters(), recentFirst);
    await vi.waitFor(() => expect(search.snapshot().sounds.length).toBe(100));
    server.reply = () => "hang up";
    search.more();
    await vi.waitFor(() => expect(search.snapshot().error).not.toBeNull());
    expect(search.snapshot().sounds.length).toBe(100);
    search.more();
    server.reply = (request) => pages(150, request);
    search.retry();
    await vi.waitFor(() => expect(search.snapshot().sounds.length).toBe(150));
    expect([search.snapshot().error, search.snapshot().hasMore]).toEqual([null, false]);
    expect(sent.map((s) => s.query.offset)).toEqual([0, 100, 100]);
  });
});

describe("against the catalogue service", () => {
  let catalogue: CatalogueService;
  beforeAll(async () => {
    catalogue = await startCatalogueService();
  }, 60_000);
  afterAll(() => catalogue.stop());

  test("a misspelt query shows the server's spelling; a later one that matches shows none", async () => {
    const { clock, search } = searchOn(await catalogue.signedIn());
    search.set("velvt chrds", filters(), recentFirst);
    await vi.waitFor(() => expect(search.snapshot().loading).toBe(false));
    expect(search.snapshot().didYouMean).toEqual({ text: "velvet chords", query: "velvt chrds" });
    expect(search.snapshot().sounds.length).toBeGreaterThan(0);
    search.set("velvet", filters(), recentFirst);
    clock.advance(300);
    await vi.waitFor(() => expect(search.snapshot().loading).toBe(false));
    expect(search.snapshot().didYouMean).toBeNull();
    expect(search.snapshot().sounds.every((s) => `${s.name} ${s.packName}`.toLowerCase().includes("velvet"))).toBe(true);
  });

  test("loops in a key with its compatible keys, the server's answer and the page's own filter agree", async () => {
    const client = await catalogue.signedIn();
    const { search } = searchOn(client);
    const chosen = filters({ type: "loop", key: "Am", compatible: "1" });
    search.set("", chosen, { field: "name", ascending: true });
    await vi.waitFor(() => expect(search.snapshot().loading).toBe(false));
    const found = search.snapshot().sounds;
    expect(found.length).toBeGreaterThan(0);
    expect(found.every((s) => s.loop && ["Am", "C", "Dm", "Em"].includes(s.key ?? ""))).toBe(true);
  });
});
