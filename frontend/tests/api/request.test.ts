import net from "node:net";
import { afterAll, afterEach, beforeAll, describe, expect, test, vi } from "vitest";
import { ApiError } from "../../src/api/ApiError";
import { BackendClient } from "../../src/api/client";
import type { AuthEvent } from "../../src/types";
import { startApiServer, type ApiServer, type Reply } from "../support/apiServer";

let api: ApiServer;
beforeAll(async () => {
  api = await startApiServer();
});
afterAll(() => api.close());
afterEach(() => {
  api.requests.length = 0;
  api.reply = () => ({ json: { ok: true } });
});

const account = { deviceId: "dev-1", deviceName: "Studio PC", token: "tok", appVersion: "0.4.0", os: "Linux 6.1" };

async function failure(promise: Promise<unknown>): Promise<ApiError> {
  const error = await promise.then(() => null, (e: unknown) => e);
  expect(error).toBeInstanceOf(ApiError);
  return error as ApiError;
}

describe("headers", () => {
  test.each([
    ["nothing known yet", null, null, undefined, {}],
    ["the local account", account, null, undefined, { "x-device-id": "dev-1", "x-app-version": "0.4.0", "x-device-os": "Linux 6.1" }],
    ["a token", null, "tok-1", undefined, { authorization: "Bearer tok-1" }],
    ["a token taken back", null, "", undefined, {}],
    ["a body", null, null, { a: 1 }, { "content-type": "application/json" }],
    ["all of them", { ...account, os: "W".repeat(80) }, "tok-2", { a: 1 }, {
      "x-device-id": "dev-1", "x-app-version": "0.4.0", "x-device-os": "W".repeat(60), authorization: "Bearer tok-2",
      "content-type": "application/json" }],
  ])("%s", async (_, local, token, body, expected) => {
    const client = new BackendClient(api.base);
    if (local) client.setLocalAccount(local);
    if (token !== null) {
      client.setToken("earlier");
      client.setToken(token);
    }
    await client.request(body ? "POST" : "GET", "/v1/x", body);
    const seen = api.requests[0]!;
    const named = ["x-device-id", "x-app-version", "x-device-os", "authorization", "content-type"];
    expect(Object.fromEntries(named.filter((n) => n in seen.headers).map((n) => [n, seen.headers[n]]))).toEqual(expected);
    expect(seen.body).toBe(body ? JSON.stringify(body) : "");
  });

  test("a trailing slash of the base is dropped", async () => {
    const client = new BackendClient(`${api.base}/`);
    await client.request("GET", "/v1/ping");
    expect(api.requests[0]!.url).toBe("/v1/ping");
    expect(client.coverUrl(3)).toBe(`${api.base}/v1/packs/3/cover`);
  });

  test("hasToken follows setToken", () => {
    const client = new BackendClient(api.base);
    const seen = [client.hasToken()];
    client.setToken("t");
    seen.push(client.hasToken());
    client.setToken(null);
    seen.push(client.hasToken());
    client.setToken("t");
    client.setToken("");
    seen.push(client.hasToken());
    expect(seen).toEqual([false, true, false, false]);
  });
});

describe("answers", () => {
  test.each([
    ["an object", { json: { ok: true } }, { ok: true }],
    ["a list", { json: [1, 2] }, [1, 2]],
    ["a number", { json: 0 }, 0],
    ["a JSON null", { text: "null", contentType: "application/json" }, null],
    ["JSON sent as text/plain", { text: '{"a":1}', contentType: "text/plain" }, { a: 1 }],
  ] as [string, Reply, unknown][])("%s is handed back", async (_, reply, expected) => {
    api.reply = () => reply;
    await expect(new BackendClient(api.base).request("GET", "/v1/x")).resolves.toEqual(expected);
  });

  test.each([
    ["a text", { text: "<html>Hello</html>", contentType: "text/html" }, 200],
    ["an empty body", { text: "" }, 200],
    ["no body at all", { status: 204 }, 204],
    ["broken JSON", { status: 201, text: '{"a":', contentType: "application/json" }, 201],
  ] as [string, Reply, number][])("%s is a bad response", async (_, reply, status) => {
    api.reply = () => reply;
    const error = await failure(new BackendClient(api.base).request("GET", "/v1/x"));
    expect([error.status, error.code, error.message]).toEqual([status, "bad_response", "The server sent an invalid response."]);
  });
});

describe("failing statuses", () => {
  test.each([
    [404, { json: { error: { code: "not_found", message: "Pack not found" } } }, "not_found", "Pack not found"],
    [409, { json: { error: { code: "email_taken" } } }, "email_taken", "Request failed (HTTP 409)."],
    [400, { json: { error: { code: 5, message: "Enter your name." } } }, "http_error", "Enter your name."],
    [400, { json: { error: "bad" } }, "http_error", "Request failed (HTTP 400)."],
    [400, { json: { error: { code: "", message: "" } } }, "http_error", "Request failed (HTTP 400)."],
    [500, { text: "Internal Server Error", contentType: "text/plain" }, "http_error", "Request failed (HTTP 500)."],
    [502, { text: "" }, "http_error", "Request failed (HTTP 502)."],
    [503, { json: [{ error: { code: "x", message: "y" } }] }, "http_error", "Request failed (HTTP 503)."],
  ] as [number, Reply, string, string][])("%i %j raises %s %j", async (status, reply, code, message) => {
    api.reply = () => (typeof reply === "object" ? { ...reply, status } : reply);
    const error = await failure(new BackendClient(api.base).request("GET", "/v1/x"));
    expect([error.status, error.code, error.message]).toEqual([status, code, message]);
  });
});

describe("authentication events", () => {
  const update = "This version of Velmoranth is too old. Please update to version 0.5.0.";
  const moved = "Your account was signed in on another device. Please sign in again on this one.";
  const blocked = "This account has been blocked. Contact support if you think this is a mistake.";
  test.each([
    ["426 signed out", null, 426, "update_required", update, [{ kind: "update", message: update }]],
    ["426 signed in", "tok", 426, "update_required", update, [{ kind: "update", message: update }]],
    ["401 while signed out", null, 401, "invalid_credentials", "Wrong email or password.", []],
    ["401 device_mismatch while signed out", null, 401, "device_mismatch", moved, []],
    ["401 signed in", "tok", 401, "unauthorized", "Your session ended. Please sign in again.", [{ kind: "signed_out", message: "" }]],
    ["401 device_mismatch signed in", "tok", 401, "device_mismatch", moved, [{ kind: "signed_out", message: moved }]],
    ["403 account_blocked signed in", "tok", 403, "account_blocked", blocked, [{ kind: "blocked", message: blocked }]],
    ["403 account_suspended signed in", "tok", 403, "account_suspended", "Suspended.", [{ kind: "blocked", message: "Suspended." }]],
    ["403 account_blocked while signed out", null, 403, "account_blocked", blocked, []],
    ["403 plan_required signed in", "tok", 403, "plan_required", "Downloading needs a plan.", []],
    ["404 signed in", "tok", 404, "not_found", "Pack not found", []],
    ["400 device_mismatch signed in", "tok", 400, "device_mismatch", moved, []],
  ])("%s", async (_, token, status, code, message, events) => {
    const client = new BackendClient(api.base);
    client.setToken(token);
    const seen: AuthEvent[] = [];
    client.onAuthEvent((event) => seen.push(event));
    api.reply = () => ({ status, json: { error: { code, message } } });
    const error = await failure(client.request("GET", "/v1/me"));
    expect([error.status, error.code, error.message]).toEqual([status, code, message]);
    expect(seen).toEqual(events);
  });

  test("the event is reported before the error reaches the caller", async () => {
    const client = new BackendClient(api.base);
    client.setToken("tok");
    const order: string[] = [];
    client.onAuthEvent(() => order.push("event"));
    api.reply = () => ({ status: 401, json: { error: { code: "unauthorized", message: "x" } } });
    await client.request("GET", "/v1/me").catch(() => order.push("error"));
    expect(order).toEqual(["event", "error"]);
  });

  test("a 401 for a token that is no longer held reports nothing", async () => {
    const client = new BackendClient(api.base);
    const seen: AuthEvent[] = [];
    client.onAuthEvent((event) => seen.push(event));
    const refusal: Reply = { status: 401, json: { error: { code: "unauthorized", message: "x" } } };
    let answerFirst = () => {};
    api.reply = () => new Promise<Reply>((resolve) => (answerFirst = () => resolve(refusal)));
    client.setToken("old");
    const first = client.request("GET", "/v1/me").catch((e: unknown) => e);
    await api.received(1);
    client.setToken("new");
    answerFirst();
    expect(((await first) as ApiError).status).toBe(401);
    expect(seen).toEqual([]);
    // The same refusal for the token now held is reported.
    api.reply = () => refusal;
    await client.request("GET", "/v1/ping").catch(() => {});
    expect(seen).toEqual([{ kind: "signed_out", message: "" }]);
    expect(api.requests.map((r) => r.headers.authorization)).toEqual(["Bearer old", "Bearer new"]);
  });

  test("a listener that stopped listening hears nothing, and a throwing listener does not change the error", async () => {
    const client = new BackendClient(api.base);
    const seen: string[] = [];
    const stop = client.onAuthEvent(() => seen.push("first"));
    client.onAuthEvent(() => {
      throw new Error("listener broke");
    });
    client.onAuthEvent(() => seen.push("third"));
    stop();
    const uncaught: unknown[] = [];
    const onUncaught = (error: unknown) => uncaught.push(error);
    process.on("uncaughtException", onUncaught);
    try {
      api.reply = () => ({ status: 426, json: { error: { code: "update_required", message: "Update." } } });
      const error = await failure(client.request("GET", "/v1/me"));
      expect(error.code).toBe("update_required");
      await new Promise((resolve) => setTimeout(resolve, 0));
    } finally {
      process.off("uncaughtException", onUncaught);
    }
    expect(seen).toEqual(["third"]);
    expect(uncaught).toEqual([new Error("listener broke")]);
  });
});

describe("no answer", () => {
  test("a port where nothing listens is status 0 network", async () => {
    const closed = net.createServer();
    await new Promise<void>((resolve) => closed.listen(0, "127.0.0.1", resolve));
    const { port } = closed.address() as net.AddressInfo;
    await new Promise<void>((resolve) => closed.close(() => resolve()));
    const error = await failure(new BackendClient(`http://127.0.0.1:${port}`).request("GET", "/v1/ping"));
    expect([error.status, error.code, error.message]).toEqual([
      0, "network", "Can't reach Velmoranth. Check your internet connection and try again."]);
  });

  test("a connection dropped before the answer is status 0 network", async () => {
    api.reply = () => "hang up";
    const error = await failure(new BackendClient(api.base).request("GET", "/v1/ping"));
    expect([error.status, error.code]).toEqual([0, "network"]);
  });

  test("a request still unanswered after 20 s is given up", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      api.reply = () => "hang";
      let settled = false;
      const answered = new BackendClient(api.base).request("GET", "/v1/ping").then(
        () => null,
        (e: unknown) => e,
      ).finally(() => {
        settled = true;
      });
      await api.received(1);
      await vi.advanceTimersByTimeAsync(19_999);
      expect(settled).toBe(false);
      await vi.advanceTimersByTimeAsync(1);
      const error = (await answered) as ApiError;
      expect(error).toBeInstanceOf(ApiError);
      expect([error.status, error.code]).toEqual([0, "network"]);
    } finally {
      vi.useRealTimers();
    }
  });

  test("the limit can be set for a client", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      api.reply = () => "hang";
      const answered = new BackendClient(api.base, { timeoutMs: 500 }).request("GET", "/v1/ping").catch((e: unknown) => e);
      await api.received(1);
      await vi.advanceTimersByTimeAsync(500);
      expect(((await answered) as ApiError).code).toBe("network");
    } finally {
      vi.useRealTimers();
    }
  });
});
