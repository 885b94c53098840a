import { afterEach, expect, test, vi } from "vitest";
import { storedWindowPlace } from "../../src/shell/shellDeps";
import { servePageOrigin, type PageOrigin } from "../support/pageOrigin";

const place = JSON.stringify({ v: 1, account: "ana@example.com", history: { entries: [{ view: { kind: "recent" }, filters: {} }], index: 0 }, query: "pad" });

let origin: PageOrigin | null = null;

afterEach(async () => {
  await origin?.close();
  origin = null;
  vi.restoreAllMocks();
});

// The program serves the place as local data; what it answers decides what the shell starts with.
test.each([
  ["a stored place", 200, place, "pad", []],
  ["none stored", 404, "", null, []],
  ["an empty text", 200, "", null, []],
  ["a damaged text", 200, "{not json", null, []],
  ["a failing read", 500, "", null, ["Velmoranth: could not read the window's place"]],
])("%s", async (_name, status, body, query, logs) => {
  origin = await servePageOrigin((request, response) => {
    response.writeHead(request.url?.startsWith("/__vm/ui-state?t=") ? status : 404);
    response.end(body);
  });
  const logged: string[] = [];
  vi.spyOn(console, "error").mockImplementation((line: unknown) => void logged.push(String(line)));
  const read = await storedWindowPlace();
  expect(read?.query ?? null).toBe(query);
  expect(logged).toEqual(logs);
  expect(origin.requests.map((request) => request.url.replace(/\d+$/, "")).filter((url) => url.startsWith("/__vm/"))).toEqual(["/__vm/ui-state?t="]);
});
