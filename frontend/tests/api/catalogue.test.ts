// The client against the real catalogue service: a fresh demo catalogue in a temporary folder, the
// API over plain HTTP on a free loopback port (the certificates are the end-to-end test's business).
import { afterAll, beforeAll, expect, test } from "vitest";
import { ApiError } from "../../src/api/ApiError";
import { BackendClient } from "../../src/api/client";
import type { AuthEvent } from "../../src/types";
import { startCatalogueService, type CatalogueService } from "../support/catalogueService";

const device = { deviceId: "page-tests-1", deviceName: "Page tests", token: "", appVersion: "0.4.0", os: "Linux" };

let service: CatalogueService;
let base: string;

beforeAll(async () => {
  service = await startCatalogueService();
  base = service.base;
}, 60_000);

afterAll(() => service.stop());

async function signedIn(): Promise<BackendClient> {
  const client = new BackendClient(base);
  client.setLocalAccount(device);
  client.setToken(await client.login("demo@velmoranth.invalid", "velmoranth-demo", { deviceName: device.deviceName }));
  return client;
}

test("sign-in, the account, packs, a pack, a search and a preview link", async () => {
  const client = await signedIn();
  const me = await client.me();
  expect([me.email, me.name, me.plan.active, me.watermark]).toEqual(["demo@velmoranth.invalid", "Demo", true, false]);
  expect(me.app.updateUrl).toMatch(/^https:\/\//);

  const { packs } = await client.packs({ limit: 100 });
  expect(packs.length).toBeGreaterThan(0);
  const withSounds = packs.find((p) => p.sampleCount > 0)!;
  const page = await client.pack(withSounds.id);
  expect(page.pack.id).toBe(withSounds.id);
  expect(page.samples.length).toBe(withSounds.sampleCount);
  expect(page.samples.every((s) => /^[1-9][0-9]*$/.test(s.id) && s.packId === withSounds.id)).toBe(true);

  const found = await client.samples({ type: "loop", sort: "name", dir: "asc", limit: 5 });
  expect(found.samples.length).toBeGreaterThan(0);
  expect(found.samples.every((s) => s.loop)).toBe(true);
  const names = found.samples.map((s) => s.name.toLowerCase());
  expect(names).toEqual([...names].sort());

  const url = await client.previewUrl(page.samples[0]!.id);
  expect(url).toMatch(/^https:\/\/objects\.localhost(:[0-9]+)?\//);
  expect(await client.previewUrl(page.samples[0]!.id)).toBe(url);
}, 30_000);

// The answer keys that only the service fixes: a wrong one would read as an empty list.
test("the lists the page reads come under the service's keys", async () => {
  const client = await signedIn();
  expect((await client.home()).map((s) => s.id)).toContain("featured");
  expect((await client.categories()).length).toBeGreaterThan(0);
  const nav = await client.nav();
  expect(nav.length).toBeGreaterThan(0);
  const store = await client.store();
  expect(store.plans.length).toBeGreaterThan(0);
  expect(store.plans.every((p) => p.durationDays > 0)).toBe(true);
  const section = await client.section(nav.find((n) => n.sectionId > 0)!.sectionId);
  expect(section.products.length).toBeGreaterThan(0);
  const product = await client.product(section.products[0]!.id);
  expect(product.files.length).toBeGreaterThan(0);

  const { packs } = await client.packs({ midi: true });
  expect(packs.length).toBeGreaterThan(0);
  const midi = await client.midiFiles(packs[0]!.id);
  expect(midi.length).toBeGreaterThan(0);
  const notes = await client.midiNotes(midi[0]!.id);
  expect(notes.notes.length).toBeGreaterThan(0);

  await client.setFollow({ kind: "pack", value: String(packs[0]!.id) }, true);
  expect(await client.follows()).toContainEqual({ kind: "pack", value: String(packs[0]!.id) });
  expect(Array.isArray(await client.notifications(0))).toBe(true);

  const sounds = (await client.samples({ limit: 3 })).samples;
  const links = await client.downloadLinks(sounds.map((s) => s.id));
  expect(links.map((l) => l.id).sort()).toEqual(sounds.map((s) => s.id).sort());
  const library = await client.library(0);
  expect(library.items.map((i) => i.id)).toEqual(expect.arrayContaining(sounds.map((s) => s.id)));
  expect((await client.similar(sounds[0]!.id)).ready).toBe(true);
  expect((await client.referral()).code).not.toBe("");
}, 30_000);

test("a token used from another device signs out with the server's message", async () => {
  const client = await signedIn();
  client.setLocalAccount({ ...device, deviceId: "another-computer" });
  const events: AuthEvent[] = [];
  client.onAuthEvent((event) => events.push(event));
  const error = (await client.me().catch((e: unknown) => e)) as ApiError;
  expect([error.status, error.code]).toEqual([401, "device_mismatch"]);
  expect(events).toEqual([{ kind: "signed_out", message: error.message }]);
  expect(error.message).not.toBe("");
}, 30_000);

test("a program older than the service allows is told to update", async () => {
  const client = new BackendClient(base);
  client.setLocalAccount({ ...device, appVersion: "0.3.9" });
  const events: AuthEvent[] = [];
  client.onAuthEvent((event) => events.push(event));
  const error = (await client.login("demo@velmoranth.invalid", "velmoranth-demo", { deviceName: "x" }).catch((e: unknown) => e)) as ApiError;
  expect([error.status, error.code]).toEqual([426, "update_required"]);
  expect(events).toEqual([{ kind: "update", message: error.message }]);
}, 30_000);

test("a wrong password while signed out raises the error without an event", async () => {
  const client = new BackendClient(base);
  client.setLocalAccount(device);
  const events: AuthEvent[] = [];
  client.onAuthEvent((event) => events.push(event));
  const error = (await client.login("demo@velmoranth.invalid", "wrong-password", { deviceName: "x" }).catch((e: unknown) => e)) as ApiError;
  expect([error.status, error.code, error.message]).toEqual([401, "invalid_credentials", "Wrong email or password."]);
  expect(events).toEqual([]);
}, 30_000);
