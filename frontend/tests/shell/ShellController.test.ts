import { afterEach, describe, expect, test, vi } from "vitest";
import { BackendClient } from "../../src/api/client";
import { putCachedMe, readCachedMe } from "../../src/stored/pageCache";
import { readWindowPlace } from "../../src/stored/windowPlace";
import { ShellController, stillStartingError, tokenNotSavedError, type ShellDeps } from "../../src/shell/ShellController";
import { emptyFields, type AuthFields, type AuthMode } from "../../src/shell/authRules";
import { sessionEndedNotice } from "../../src/shell/failures";
import type { ReadySession } from "../../src/shell/readySessionTypes";
import type { AccountRecord, ShellState } from "../../src/types";
import { closedBase, startAnsweringServer, type Answer, type AnsweringServer } from "../support/answeringServer";
import { ShellProgram } from "../support/shellProgram";
import { CheckTestClock } from "../support/checkClock";

const network = "Can't reach Velmoranth. Check your internet connection and try again.";

function account(name: string, email = "ana@example.com"): AccountRecord {
  return {
    announcements: [],
    app: { latest: "0.4.0", updateUrl: "" },
    email,
    name,
    watermark: true,
    plan: { active: false, name: null, expiresAt: null },
  };
}

const ok = (body: unknown): Answer => ({ status: 200, body });
const failing = (status: number, code: string, message: string): Answer => ({ status, body: { error: { code, message } } });

function placeText(owner: string): string {
  return JSON.stringify({
    v: 1,
    account: owner,
    history: { entries: [{ view: { kind: "likes" }, filters: {} }], index: 0 },
    query: "kick",
    sort: { field: "name", ascending: true },
    selected: null,
    nowPlaying: null,
  });
}

function summary(state: ShellState): string {
  switch (state.kind) {
    case "starting":
      return "starting";
    case "signedOut":
      return state.notice === null ? "signedOut" : `signedOut: ${state.notice}`;
    case "offline":
    case "update":
      return `${state.kind}: ${state.message}`;
    case "ready":
      return `ready: ${state.me.name}${state.place === null ? "" : ` at ${state.place.query}`}`;
  }
}

async function until(check: () => boolean): Promise<void> {
  while (!check()) await new Promise((resolve) => setTimeout(resolve, 2));
}

interface Rig {
  controller: ShellController;
  // Account requests that have settled, for waiting on the ones made in the background.
  meSettled(): number;
  program: ShellProgram;
  server: AnsweringServer;
  clock: CheckTestClock;
  sessions: string[];
  states: string[];
  logged: string[];
  now(): string;
}

const rigs: Rig[] = [];

afterEach(async () => {
  for (const rig of rigs.splice(0)) {
    rig.controller.dispose();
    await rig.server.close();
  }
  vi.restoreAllMocks();
});

async function rig(options: { token?: string; cached?: AccountRecord; uiState?: string; answers?: Record<string, Answer>; noServer?: boolean }): Promise<Rig> {
  const server = await startAnsweringServer(options.answers);
  const program = new ShellProgram(options.token ?? "");
  if (options.cached) program.cache.set("me", JSON.stringify(options.cached));
  program.uiState = options.uiState ?? "";
  const clock = new CheckTestClock();
  const sessions: string[] = [];
  const logged: string[] = [];
  for (const level of ["error", "warn"] as const)
    vi.spyOn(console, level).mockImplementation((line: unknown) => void logged.push(String(line)));
  const cache = { get: (key: string) => program.cacheGet(key), put: (key: string, value: string) => program.cachePut(key, value) };
  const client = new BackendClient(options.noServer ? await closedBase() : server.base);
  let meSettled = 0;
  const me = client.me.bind(client);
  client.me = () => me().finally(() => void meSettled++);
  const deps: ShellDeps = {
    client,
    getAccount: () => program.getAccount(),
    setToken: (token) => program.setToken(token),
    readWindowPlace: async () => readWindowPlace((await program.getUiState()) || null),
    readCachedMe: () => readCachedMe(cache),
    putCachedMe: (me) => putCachedMe(me, cache),
    openSession: (me, place): ReadySession => {
      sessions.push(`open ${me.email}${place === null ? "" : " with place"}`);
      return {
        owner: me.email,
        userData: { current: () => null, update: () => {}, flush: () => {} },
        userDataStatus: { subscribe: () => () => {}, error: () => null, dismissError: () => {} },
        windowPlace: { current: () => place, set: () => {} },
        flush: () => void sessions.push(`flush ${me.email}`),
        close: () => void sessions.push(`close ${me.email}`),
      };
    },
    clock,
  };
  const controller = new ShellController(deps);
  const states: string[] = [];
  controller.subscribe(() => states.push(summary(controller.snapshot().state)));
  const made: Rig = { meSettled: () => meSettled, controller, program, server, clock, sessions, states, logged, now: () => summary(controller.snapshot().state) };
  rigs.push(made);
  return made;
}

describe("start-up without a cached account", () => {
  test.each<[string, string, Answer | null, string, string]>([
    ["no saved sign-in", "", null, "signedOut", ""],
    ["the account", "tok", ok(account("Ana")), "ready: Ana", "me"],
    ["an ended session", "tok", failing(401, "unauthorized", "Sign in first."), `signedOut: ${sessionEndedNotice}`, "null"],
    ["a sign-in from another computer", "tok", failing(401, "device_mismatch", "You signed in on another computer."), "signedOut: You signed in on another computer.", "null"],
    ["a blocked account", "tok", failing(403, "account_blocked", "This account is blocked."), "signedOut: This account is blocked.", "null"],
    ["a suspended account", "tok", failing(403, "account_suspended", "Suspended for a week."), "signedOut: Suspended for a week.", "null"],
    ["an old program", "tok", failing(426, "update_required", "Please update Velmoranth."), "update: Please update Velmoranth.", ""],
    ["a server fault", "tok", { status: 500 }, "offline: Request failed (HTTP 500).", ""],
  ])("%s", async (_name, token, me, final, cached) => {
    const { controller, program, server, now } = await rig({ token, answers: me ? { "GET /v1/me": me } : {} });
    await controller.start();
    await until(() => now() !== "starting");
    expect(now()).toBe(final);
    expect(server.paths()).toEqual(token === "" ? [] : ["GET /v1/me"]);
    const stored = program.cache.get("me");
    expect(stored === undefined ? "" : stored === "null" ? "null" : "me").toBe(cached);
    if (final.startsWith("signedOut: ")) {
      expect(program.token).toBe("");
      expect(controller.snapshot().tokenHeld).toBe(false);
      // The client's event and the failure itself sign out once.
      expect(program.calls.filter((call) => call.startsWith("setToken"))).toEqual(['setToken ""']);
    }
    if (token !== "") expect(server.seen[0]?.headers.authorization).toBe(`Bearer ${token}`);
  });

  test("no answer at all: offline, with the sign-in kept", async () => {
    const { controller, program, now } = await rig({ token: "tok", noServer: true });
    await controller.start();
    await until(() => now() !== "starting");
    expect(now()).toBe(`offline: ${network}`);
    expect(controller.snapshot().tokenHeld).toBe(true);
    expect(program.token).toBe("tok");
  });

  test("try again starts over and reaches the account", async () => {
    const { controller, server, now, states } = await rig({ token: "tok", answers: { "GET /v1/me": { status: 500 } } });
    await controller.start();
    await until(() => now().startsWith("offline"));
    server.answers.set("GET /v1/me", ok(account("Ana")));
    await controller.start();
    await until(() => now().startsWith("ready"));
    expect(states).toEqual(["starting", "offline: Request failed (HTTP 500).", "starting", "ready: Ana"]);
  });
});

describe("start-up with a cached account", () => {
  test.each<[string, Answer, string, string[], string]>([
    ["a newer record replaces it", ok(account("Ana Lima")), "ready: Ana Lima", ["ready: Ana", "ready: Ana Lima"], "Ana Lima"],
    ["the same record is not written again", ok(account("Ana")), "ready: Ana", ["ready: Ana"], "Ana"],
    ["an ended session signs out", failing(401, "unauthorized", "x"), `signedOut: ${sessionEndedNotice}`, ["ready: Ana", `signedOut: ${sessionEndedNotice}`], "null"],
    ["an old program", failing(426, "update_required", "Please update."), "update: Please update.", ["ready: Ana", "update: Please update."], "Ana"],
    ["a server fault leaves the account shown", { status: 503 }, "ready: Ana", ["ready: Ana"], "Ana"],
  ])("%s", async (_name, me, final, shown, cachedName) => {
    let release = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    const { controller, program, now, states, logged, meSettled } = await rig({
      token: "tok",
      cached: account("Ana"),
      answers: { "GET /v1/me": { ...me, wait: held } },
    });
    await controller.start();
    // Shown before the server has answered.
    expect(now()).toBe("ready: Ana");
    release();
    await until(() => meSettled() === 1);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(now()).toBe(final);
    expect(states.filter((state) => state !== "starting")).toEqual(shown);
    const stored = program.cache.get("me")!;
    expect(stored === "null" ? "null" : (JSON.parse(stored) as AccountRecord).name).toBe(cachedName);
    expect(program.calls.filter((call) => call === "cachePut me").length).toBe(cachedName === "Ana" ? 0 : 1);
    if (me.status === 503) expect(logged).toEqual(["Velmoranth: could not check the account"]);
  });

  test("no answer leaves the account shown and is logged", async () => {
    const { controller, logged, now } = await rig({ token: "tok", cached: account("Ana"), noServer: true });
    await controller.start();
    await until(() => logged.length > 0);
    expect(now()).toBe("ready: Ana");
    expect(logged).toEqual(["Velmoranth: could not check the account"]);
  });

  test("a damaged cache entry counts as none", async () => {
    const { controller, program, server, now } = await rig({ token: "tok", answers: { "GET /v1/me": ok(account("Ana")) } });
    program.cache.set("me", JSON.stringify({ email: "ana@example.com", name: 5 }));
    await controller.start();
    expect(now()).toBe("ready: Ana");
    expect(server.paths()).toEqual(["GET /v1/me"]);
  });
});

describe("the window place", () => {
  test.each([
    ["cached account, its own place", true, "ana@example.com", "ready: Ana at kick", "open ana@example.com with place"],
    ["cached account, another's place", true, "bob@example.com", "ready: Ana", "open ana@example.com"],
    ["fetched account, its own place", false, "ana@example.com", "ready: Ana at kick", "open ana@example.com with place"],
    ["fetched account, another's place", false, "bob@example.com", "ready: Ana", "open ana@example.com"],
    ["no place", false, "", "ready: Ana", "open ana@example.com"],
  ])("%s", async (_name, cached, owner, final, opened) => {
    const { controller, now, sessions } = await rig({
      token: "tok",
      cached: cached ? account("Ana") : undefined,
      uiState: owner === "" ? "" : placeText(owner),
      answers: { "GET /v1/me": ok(account("Ana")) },
    });
    await controller.start();
    expect(now()).toBe(final);
    expect(sessions).toEqual([opened]);
  });
});

const signinFields: AuthFields = { ...emptyFields, email: " ana@example.com ", password: "secret-1" };
const signupFields: AuthFields = { name: "  Ana Lima ", email: "ana@example.com", password: "secret-12", confirm: "secret-12", invite: " abcd12 " };

describe("sign-in and sign-up", () => {
  test.each<[string, AuthMode, AuthFields, Record<string, Answer>, boolean | "throw", string | null, string, string[]]>([
    ["a wrong password", "signin", signinFields, { "POST /v1/auth/login": failing(401, "invalid_credentials", "Wrong email or password.") }, true, "Wrong email or password.", "signedOut", ["POST /v1/auth/login"]],
    ["a sign-in", "signin", signinFields, { "POST /v1/auth/login": ok({ token: "t-new" }), "GET /v1/me": ok(account("Ana")) }, true, null, "ready: Ana", ["POST /v1/auth/login", "GET /v1/me"]],
    ["a rule fails: nothing is sent", "signin", { ...signinFields, email: "ana" }, {}, true, "Enter a valid email address.", "signedOut", []],
    ["a sign-up with an invite code", "signup", signupFields, { "POST /v1/auth/signup": ok({ token: "t-new" }), "GET /v1/me": ok(account("Ana Lima")) }, true, null, "ready: Ana Lima", ["POST /v1/auth/signup", "GET /v1/me"]],
    ["the computer does not keep the sign-in", "signin", signinFields, { "POST /v1/auth/login": ok({ token: "t-new" }) }, false, tokenNotSavedError, "signedOut", ["POST /v1/auth/login"]],
    ["keeping the sign-in fails", "signin", signinFields, { "POST /v1/auth/login": ok({ token: "t-new" }) }, "throw", tokenNotSavedError, "signedOut", ["POST /v1/auth/login"]],
    ["an old program", "signin", signinFields, { "POST /v1/auth/login": failing(426, "update_required", "Please update.") }, true, null, "update: Please update.", ["POST /v1/auth/login"]],
    ["signed in, then the account fails", "signin", signinFields, { "POST /v1/auth/login": ok({ token: "t-new" }), "GET /v1/me": { status: 502 } }, true, null, "offline: Request failed (HTTP 502).", ["POST /v1/auth/login", "GET /v1/me"]],
  ])("%s", async (_name, mode, fields, answers, saved, error, final, paths) => {
    const { controller, program, server, now } = await rig({ answers });
    program.setTokenAnswer = saved;
    await controller.start();
    expect(await controller.submit(mode, fields)).toBe(error);
    expect(now()).toBe(final);
    expect(server.paths()).toEqual(paths);
    expect(program.token).toBe(saved === true && error === null && final !== "update: Please update." ? "t-new" : "");
    const me = server.seen.find((request) => request.path === "/v1/me");
    if (me) expect(me.headers.authorization).toBe("Bearer t-new");
  });

  test.each([
    ["signin", signinFields, { email: "ana@example.com", password: "secret-1", deviceName: "studio-pc" }],
    ["signup", signupFields, { name: "Ana Lima", email: "ana@example.com", password: "secret-12", deviceName: "studio-pc", referralCode: "ABCD12" }],
    ["signup", { ...signupFields, invite: "ab" }, { name: "Ana Lima", email: "ana@example.com", password: "secret-12", deviceName: "studio-pc" }],
    ["signup", { ...signupFields, invite: "" }, { name: "Ana Lima", email: "ana@example.com", password: "secret-12", deviceName: "studio-pc" }],
  ] as const)("%s sends %j", async (mode, fields, body) => {
    const { controller, server } = await rig({ answers: { [`POST /v1/auth/${mode === "signin" ? "login" : "signup"}`]: ok({ token: "t" }), "GET /v1/me": ok(account("Ana")) } });
    await controller.start();
    await controller.submit(mode, fields);
    expect(server.seen[0]?.body).toEqual(body);
  });

  test("before the local account has arrived", async () => {
    const { controller, server } = await rig({});
    expect(await controller.submit("signin", signinFields)).toBe(stillStartingError);
    expect(server.seen).toEqual([]);
  });

  test("a failed sign-in keeps the notice above the form", async () => {
    const { controller, now } = await rig({ token: "tok", answers: { "GET /v1/me": failing(401, "device_mismatch", "Signed in elsewhere."), "POST /v1/auth/login": failing(401, "invalid_credentials", "Wrong email or password.") } });
    await controller.start();
    expect(await controller.submit("signin", signinFields)).toBe("Wrong email or password.");
    expect(now()).toBe("signedOut: Signed in elsewhere.");
  });
});

describe("sign-out", () => {
  test.each<[string, Answer, boolean | "throw", string[]]>([
    ["a sign-out", ok({}), true, []],
    ["the request fails: only logged", { status: 500 }, true, ["Velmoranth: sign out request failed"]],
    ["the server has ended the session already", failing(401, "unauthorized", "x"), true, ["Velmoranth: sign out request failed"]],
    ["the saved sign-in stays", ok({}), false, ["Velmoranth: could not clear the saved sign-in"]],
    ["clearing the saved sign-in fails", ok({}), "throw", ["Velmoranth: could not clear the saved sign-in"]],
  ])("%s", async (_name, logout, cleared, logs) => {
    const { controller, program, server, now, sessions, logged } = await rig({ token: "tok", answers: { "GET /v1/me": ok(account("Ana")), "POST /v1/auth/logout": logout } });
    await controller.start();
    program.setTokenAnswer = cleared;
    await controller.signOut();
    await until(() => logged.length >= logs.length);
    expect(now()).toBe("signedOut");
    expect(server.seen.at(-1)?.headers.authorization).toBe("Bearer tok");
    expect(program.cache.get("me")).toBe("null");
    expect(controller.snapshot().tokenHeld).toBe(false);
    expect(sessions).toEqual(["open ana@example.com", "close ana@example.com"]);
    expect(logged).toEqual(logs);
  });
});

describe("background checks while ready", () => {
  test("pings each minute, the account at the tenth and on focus, and stop once signed out", async () => {
    const { controller, program, server, clock, now } = await rig({ token: "tok", answers: { "GET /v1/me": ok(account("Ana")), "GET /v1/ping": ok({}) } });
    await controller.start();
    for (let minute = 0; minute < 10; minute++) await clock.tick();
    expect(server.paths().slice(1)).toEqual([...Array(9).fill("GET /v1/ping"), "GET /v1/me"]);
    server.answers.set("GET /v1/me", ok({ ...account("Ana"), plan: { active: true, name: "Pro", expiresAt: null } }));
    await controller.onFocus();
    const state = controller.snapshot().state;
    expect(state.kind === "ready" && state.me.plan.name).toBe("Pro");
    expect((JSON.parse(program.cache.get("me")!) as AccountRecord).plan.name).toBe("Pro");
    server.answers.set("GET /v1/ping", failing(401, "device_mismatch", "Signed in elsewhere."));
    await clock.tick();
    expect(now()).toBe("signedOut: Signed in elsewhere.");
    expect(clock.active()).toBe(0);
  });

  test.each<[string, Answer, string, string[]]>([
    ["an old program", failing(426, "update_required", "Please update."), "update: Please update.", []],
    ["a blocked account", failing(403, "account_blocked", "Blocked."), "signedOut: Blocked.", []],
    ["no answer stays ready and is logged", { status: 500 }, "ready: Ana", ["Velmoranth: background check failed, trying again later"]],
  ])("a failed ping: %s", async (_name, ping, final, logs) => {
    const { controller, clock, now, logged } = await rig({ token: "tok", answers: { "GET /v1/me": ok(account("Ana")), "GET /v1/ping": ping } });
    await controller.start();
    await clock.tick();
    expect(now()).toBe(final);
    expect(logged.filter((line) => line.includes("background"))).toEqual(logs);
  });
});

describe("the signed-in view's account refresh", () => {
  test.each<[string, Answer, string, boolean]>([
    ["a new record replaces the shown one", ok(account("Ana B")), "ready: Ana B", false],
    ["an ended session signs out", failing(401, "unauthorized", "Sign in first."), `signedOut: ${sessionEndedNotice}`, false],
    ["an old program asks for the update", failing(426, "update_required", "Please update Velmoranth."), "update: Please update Velmoranth.", false],
    ["a server fault leaves the account and is handed back", { status: 503 }, "ready: Ana", true],
  ])("%s", async (_name, answer, final, rejected) => {
    const { controller, server, now } = await rig({ token: "tok", answers: { "GET /v1/me": ok(account("Ana")) } });
    await controller.start();
    await until(() => now() === "ready: Ana");
    server.answers.set("GET /v1/me", answer);
    let failed = false;
    await controller.refreshAccount().catch(() => (failed = true));
    expect([now(), failed]).toEqual([final, rejected]);
  });

  test("nothing is asked while no account is shown", async () => {
    const { controller, server } = await rig({ token: "" });
    await controller.start();
    await controller.refreshAccount();
    expect(server.paths()).toEqual([]);
  });
});
