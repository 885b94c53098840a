import { afterAll, afterEach, beforeAll, describe, expect, test } from "vitest";
import { ApiError } from "../../src/api/ApiError";
import { BackendClient } from "../../src/api/client";
import { buildPack, buildSound } from "../../src/api/records";
import { startApiServer, type ApiServer } from "../support/apiServer";

let api: ApiServer;
let answer: unknown;
beforeAll(async () => {
  api = await startApiServer();
  api.reply = () => ({ json: answer });
});
afterAll(() => api.close());
afterEach(() => {
  api.requests.length = 0;
});

const pack = { id: 7, name: "Midnight Trap", access: "free", updatedAt: 5 };
const sound = { id: 42, packId: 7, packName: "Midnight Trap", name: "Kick", type: "oneshot", key: "" };
const midi = { id: 5, packId: 7, name: "Bass", bpm: 90, shape: "AQ==" };
const product = { id: 3, sectionId: 1, name: "Reverb", access: "free" };
const builtPack = buildPack(pack)!;
const builtSound = buildSound(sound)!;
const link = "https://objects.localhost/o/1?sig=x";
const extra = { deviceName: "Studio PC" };

type Call = (client: BackendClient) => Promise<unknown>;

describe("operations", () => {
  test.each([
    ["login", (c) => c.login("a@b.c", "secret12", extra), { token: "t1" }, "POST", "/v1/auth/login",
      { email: "a@b.c", password: "secret12", deviceName: "Studio PC" }, "t1"],
    ["signup", (c) => c.signup("Ann", "a@b.c", "secret12", extra, "ab12cd"), { token: "t2" }, "POST", "/v1/auth/signup",
      { name: "Ann", email: "a@b.c", password: "secret12", deviceName: "Studio PC", referralCode: "AB12CD" }, "t2"],
    ["ping", (c) => c.ping(), { ok: true }, "GET", "/v1/ping", undefined, undefined],
    ["logout", (c) => c.logout(), { ok: true }, "POST", "/v1/auth/logout", undefined, undefined],
    ["me", (c) => c.me(), { email: "a@b.c", name: "Ann", watermark: true, plan: {}, app: {}, announcements: [] }, "GET", "/v1/me", undefined,
      { email: "a@b.c", name: "Ann", watermark: true, plan: { active: false, name: null, expiresAt: null }, app: { latest: "", updateUrl: "" }, announcements: [] }],
    ["store", (c) => c.store(), { plans: [{ id: 1, name: "M", duration_days: 30, price_inr: 1, price_usd: 2, badge: "" }, { id: "x" }],
      contact: { telegram: "@v", whatsapp: 5 }, message: "Hi" }, "GET", "/v1/store", undefined,
      { plans: [{ id: 1, name: "M", durationDays: 30, priceInr: 1, priceUsd: 2, badge: "" }], contact: { telegram: "@v", whatsapp: "", email: "" }, message: "Hi" }],
    ["home", (c) => c.home(), { sections: [{ id: "new", kind: "packs", title: "New releases", packs: [pack], hasMore: false }] }, "GET", "/v1/home", undefined,
      [{ id: "new", kind: "packs", title: "New releases", subtitle: "", packs: [builtPack], hasMore: false, linkPack: null }]],
    ["packs", (c) => c.packs({ q: "trap", section: "", midi: true, offset: 60, limit: 60 }), { packs: [pack, { id: "8" }], hasMore: true },
      "GET", "/v1/packs?q=trap&midi=1&offset=60&limit=60", undefined, { packs: [builtPack], hasMore: true }],
    ["packs without MIDI", (c) => c.packs({ midi: false, limit: 100 }), { packs: "x" }, "GET", "/v1/packs?limit=100", undefined, { packs: [], hasMore: false }],
    ["packs without a query", (c) => c.packs(), { packs: [] }, "GET", "/v1/packs", undefined, { packs: [], hasMore: false }],
    ["pack", (c) => c.pack(7), { pack, samples: [sound, { id: "007" }] }, "GET", "/v1/packs/7", undefined, { pack: builtPack, samples: [builtSound] }],
    ["samples", (c) => c.samples({ q: "kick", exclude: "", type: "oneshot", keys: "Am,C", key: "", tag: "punchy", bpmMin: "80", bpmMax: "",
      category: "Drums / Kicks", packId: 7, sort: "name", dir: "asc", offset: 0, limit: 100 }),
      { samples: [sound], hasMore: true, didYouMean: "kick" }, "GET",
      "/v1/samples?q=kick&type=oneshot&keys=Am%2CC&tag=punchy&bpmMin=80&category=Drums%20%2F%20Kicks&packId=7&sort=name&dir=asc&offset=0&limit=100",
      undefined, { samples: [builtSound], hasMore: true, didYouMean: "kick" }],
    ["samples without a suggestion", (c) => c.samples({ limit: 13 }), { samples: [], hasMore: "yes", didYouMean: "" }, "GET", "/v1/samples?limit=13", undefined,
      { samples: [], hasMore: false, didYouMean: null }],
    ["categories", (c) => c.categories(), { categories: [{ category: "Drums / Kicks", count: 3 }, { category: "" }, { category: 5 }, "Bass", null] },
      "GET", "/v1/categories", undefined, ["Drums / Kicks"]],
    ["midiFiles", (c) => c.midiFiles(7), { midi: [midi, { id: "5" }] }, "GET", "/v1/packs/7/midi", undefined,
      [expect.objectContaining({ id: "m5", bpm: 90, shape: "AQ==" })]],
    ["midiNotes", (c) => c.midiNotes("m5"), { ppq: 480, bpm: 0, notes: [[0, 240, 60, 100], [0, 240, 128, 100], [0, 240, 60, 128], [-1, 1, 60, 1],
      [0, 1, 60], [0, 1, 60, 1, 1], [0, "1", 60, 1], "x", [0.5, 0.25, 127, 127]], limited: true, limitBeats: 8 },
      "GET", "/v1/midi/5/preview", undefined, { ppq: 480, bpm: null, notes: [[0, 240, 60, 100], [0.5, 0.25, 127, 127]], limited: true, limitBeats: 8 }],
    ["midiNotes with a tempo", (c) => c.midiNotes("m5"), { ppq: 96, bpm: 92.5 }, "GET", "/v1/midi/5/preview", undefined,
      { ppq: 96, bpm: 92.5, notes: [], limited: false, limitBeats: 0 }],
    ["midiDownload", (c) => c.midiDownload("m5", true), { url: link, pack: "P", fileName: "Bass.mid", folder: "Bass" }, "POST", "/v1/midi/5/download",
      { auto: true }, { url: link, pack: "P", fileName: "Bass.mid", folder: "Bass" }],
    ["previewUrl", (c) => c.previewUrl("42"), { url: link }, "GET", "/v1/samples/42/preview", undefined, link],
    ["download", (c) => c.download("42", false), { url: link, fileName: 3 }, "POST", "/v1/samples/42/download", { auto: false },
      { url: link, fileName: "", folder: "" }],
    ["downloadLinks", (c) => c.downloadLinks(["42", "43", "007", "m5"]), { links: [{ id: 42, url: link, pack: "P", folder: "", fileName: "a.wav", size: 1 },
      { id: 43, url: "http://objects.localhost/o/2" }] }, "POST", "/v1/download-links", { ids: [42, 43] },
      [{ id: "42", url: link, pack: "P", folder: "", fileName: "a.wav", size: 1 }]],
    ["library", (c) => c.library(0), { items: [{ id: "42", size: 10 }, { id: 43, size: "x" }, { id: "0", size: 1 }, { id: 0 }, "44"], next: 43 },
      "GET", "/v1/library?after=0", undefined, { items: [{ id: "42", size: 10 }, { id: "43", size: 0 }], next: 43 }],
    ["library's last page", (c) => c.library(43), { items: [], next: null }, "GET", "/v1/library?after=43", undefined, { items: [], next: null }],
    ["demoUrl", (c) => c.demoUrl(7), { url: link }, "GET", "/v1/packs/7/demo", undefined, link],
    ["demoUrl without a demo", (c) => c.demoUrl(7), { url: null }, "GET", "/v1/packs/7/demo", undefined, ""],
    ["similar", (c) => c.similar("42"), { samples: [sound] }, "GET", "/v1/samples/42/similar", undefined, { samples: [builtSound], ready: true }],
    ["similar, not ready", (c) => c.similar("42"), { samples: [], ready: false }, "GET", "/v1/samples/42/similar", undefined, { samples: [], ready: false }],
    ["forYou", (c) => c.forYou(), { packs: [pack], samples: [sound], because: ["trap", 5] }, "GET", "/v1/for-you", undefined,
      { packs: [builtPack], samples: [builtSound], because: ["trap"] }],
    ["follows", (c) => c.follows(), { follows: [{ kind: "genre", value: "Trap" }, { kind: "pack", value: "7" }, { kind: "artist", value: "x" },
      { kind: "category", value: 5 }, null] }, "GET", "/v1/follows", undefined, [{ kind: "genre", value: "Trap" }, { kind: "pack", value: "7" }]],
    ["setFollow", (c) => c.setFollow({ kind: "genre", value: "Trap" }, false), { ok: true }, "POST", "/v1/follows",
      { kind: "genre", value: "Trap", on: false }, undefined],
    ["notifications", (c) => c.notifications(1000), { notifications: [{ reason: "updated", at: 5, pack }, { reason: "x", at: "5", pack },
      { reason: "new", pack: { id: "7" } }, { reason: "new" }] }, "GET", "/v1/notifications?since=1000", undefined,
      [{ reason: "updated", at: 5, pack: builtPack }, { reason: "new", at: 0, pack: builtPack }]],
    ["feedback", (c) => c.feedback({ kind: "bug", message: "Clicks", sampleId: "42", packId: 7 }), { ok: true }, "POST", "/v1/feedback",
      { kind: "bug", message: "Clicks", sampleId: "42", packId: 7 }, undefined],
    ["redeemCoupon", (c) => c.redeemCoupon("SPRING"), { days: 30, plan: "Member", expiresAt: 99 }, "POST", "/v1/coupons/redeem", { code: "SPRING" },
      { days: 30, plan: "Member", expiresAt: 99 }],
    ["referral", (c) => c.referral(), { code: "ABCD1234", signupDays: 7, rewardDays: "7", invited: 2, rewarded: 1 }, "GET", "/v1/referral", undefined,
      { code: "ABCD1234", signupDays: 7, rewardDays: 0, invited: 2, rewarded: 1, trialDays: 0 }],
    ["nav", (c) => c.nav(), { nav: [{ key: "plugins", label: "Plugins", icon: "plug", sectionId: 1 }, { key: "x" }] }, "GET", "/v1/nav", undefined,
      [{ key: "plugins", label: "Plugins", icon: "plug", sectionId: 1 }]],
    ["section", (c) => c.section(1), { id: 1, name: "Plugins", icon: "plug", description: "D", featured: [product], newReleases: [product, { id: "x" }],
      popular: [], products: [product] }, "GET", "/v1/sections/1", undefined, expect.objectContaining({ id: 1, name: "Plugins", popular: [],
      newReleases: [expect.objectContaining({ id: 3 })], products: [expect.objectContaining({ id: 3, access: "free" })] })],
    ["product", (c) => c.product(3), { ...product, files: [{ id: 9, platform: "linux", kind: "upload" }] }, "GET", "/v1/products/3", undefined,
      expect.objectContaining({ id: 3, description: "", files: [{ id: 9, platform: "linux", label: "", kind: "upload", fileName: "", size: 0 }] })],
    ["productDownload", (c) => c.productDownload(3, 9), { url: link, version: "1.2" }, "POST", "/v1/products/3/download", { fileId: 9 },
      { url: link, version: "1.2" }],
  ] as [string, Call, unknown, string, string, unknown, unknown][])("%s", async (_, call, serverAnswer, method, url, body, expected) => {
    answer = serverAnswer;
    const client = new BackendClient(api.base);
    await expect(call(client)).resolves.toEqual(expected);
    expect(api.requests).toHaveLength(1);
    const seen = api.requests[0]!;
    expect([seen.method, seen.url]).toEqual([method, url]);
    expect(seen.body === "" ? undefined : JSON.parse(seen.body)).toEqual(body);
  });

  test.each([
    ["login without a token", (c) => c.login("a@b.c", "p", extra), { ok: true }, 500, "bad_response"],
    ["login with an empty token", (c) => c.login("a@b.c", "p", extra), { token: "" }, 500, "bad_response"],
    ["signup with a number for a token", (c) => c.signup("A", "a@b.c", "p", extra, ""), { token: 5 }, 500, "bad_response"],
    ["me as a list", (c) => c.me(), [], 500, "bad_response"],
    ["pack without its pack", (c) => c.pack(7), { samples: [sound] }, 404, "not_found"],
    ["pack with a malformed pack", (c) => c.pack(7), { pack: { id: "7" }, samples: [] }, 404, "not_found"],
    ["midiNotes with ppq 0", (c) => c.midiNotes("m5"), { ppq: 0, notes: [] }, 500, "bad_response"],
    ["midiNotes with ppq 0.5", (c) => c.midiNotes("m5"), { ppq: 0.5, notes: [] }, 500, "bad_response"],
    ["midiNotes without ppq", (c) => c.midiNotes("m5"), { notes: [] }, 500, "bad_response"],
    ["midiDownload without a link", (c) => c.midiDownload("m5", false), { pack: "P" }, 500, "bad_response"],
    ["previewUrl without a link", (c) => c.previewUrl("42"), { url: "" }, 500, "bad_response"],
    ["download without a link", (c) => c.download("42", false), { url: 5 }, 500, "bad_response"],
    ["product malformed", (c) => c.product(3), { name: "Reverb" }, 500, "bad_response"],
    ["productDownload without a link", (c) => c.productDownload(3, 9), { version: "1" }, 500, "bad_response"],
  ] as [string, Call, unknown, number, string][])("%s is %i %s", async (_, call, serverAnswer, status, code) => {
    answer = serverAnswer;
    const error = await call(new BackendClient(api.base)).then(() => null, (e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect([(error as ApiError).status, (error as ApiError).code]).toEqual([status, code]);
    if (code === "not_found") expect((error as ApiError).message).toBe("Pack not found");
  });
});

describe("sign-up's invite code", () => {
  test.each([
    ["ABCD", "ABCD"], ["ab12", "AB12"], [" ab12cd ", "AB12CD"], ["A".repeat(16), "A".repeat(16)],
    ["ABC", undefined], ["A".repeat(17), undefined], ["AB-12", undefined], ["ÄBCD", undefined], ["", undefined],
  ])("%j sends %j", async (code, sent) => {
    answer = { token: "t" };
    await new BackendClient(api.base).signup("Ann", "a@b.c", "secret12", extra, code);
    expect(JSON.parse(api.requests[0]!.body).referralCode).toBe(sent);
  });

  test("no code sends none", async () => {
    answer = { token: "t" };
    await new BackendClient(api.base).signup("Ann", "a@b.c", "secret12", extra);
    expect("referralCode" in JSON.parse(api.requests[0]!.body)).toBe(false);
  });
});

describe("preview links", () => {
  test("a link is asked for once while it is remembered, and again after 45 minutes", async () => {
    let now = 1_000_000;
    const client = new BackendClient(api.base, { now: () => now });
    answer = { url: `${link}&n=1` };
    expect(await client.previewUrl("42")).toBe(`${link}&n=1`);
    answer = { url: `${link}&n=2` };
    now += 2_699_999;
    expect(await client.previewUrl("42")).toBe(`${link}&n=1`);
    expect(await client.previewUrl("43")).toBe(`${link}&n=2`);
    now += 1;
    expect(await client.previewUrl("42")).toBe(`${link}&n=2`);
    expect(api.requests.map((r) => r.url)).toEqual(["/v1/samples/42/preview", "/v1/samples/43/preview", "/v1/samples/42/preview"]);
  });

  test("a failed link request remembers nothing", async () => {
    const client = new BackendClient(api.base);
    answer = { url: null };
    await client.previewUrl("42").catch(() => {});
    answer = { url: link };
    expect(await client.previewUrl("42")).toBe(link);
    expect(api.requests).toHaveLength(2);
  });
});

test.each([
  [(c: BackendClient) => c.coverUrl(7), "/v1/packs/7/cover"],
  [(c: BackendClient) => c.productThumbUrl(3), "/v1/products/3/thumb"],
  [(c: BackendClient) => c.productShotUrl(3, 0), "/v1/products/3/shots/0"],
])("image address %#: %s", (address, path) => {
  expect(address(new BackendClient("https://api.velmoranth.invalid/"))).toBe(`https://api.velmoranth.invalid${path}`);
  expect(api.requests).toHaveLength(0);
});
