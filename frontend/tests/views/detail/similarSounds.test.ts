// "Similar sounds" through the real client: against a loopback server answering as each row says,
// and against the real catalogue service with its demo catalogue.
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import net from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, afterEach, beforeEach, describe, expect, test } from "vitest";
import { BackendClient } from "../../../src/api/client";
import { buildSound } from "../../../src/api/records";
import { SimilarSounds } from "../../../src/views/detail/similarSounds";
import type { Sound } from "../../../src/types";
import { startApiServer, type ApiServer, type Reply } from "../../support/apiServer";

const device = { deviceId: "page-tests-1", deviceName: "Page tests", token: "", appVersion: "0.4.0", os: "Linux" };
const raw = (id: number, extra: Record<string, unknown> = {}) => ({ id, packId: 3, packName: "Dusty Keys", name: `keys ${id}`, type: "loop", category: "Keys / Rhodes", ...extra });
const own = buildSound(raw(5))!;

function finderOn(base: string): SimilarSounds {
  const client = new BackendClient(base);
  client.setLocalAccount(device);
  client.setToken("t");
  return new SimilarSounds({ similar: (id) => client.similar(id), samples: (q) => client.samples(q) });
}

describe("against a loopback server", () => {
  let api: ApiServer;
  beforeEach(async () => {
    api = await startApiServer();
  });
  afterEach(async () => api.close());

  const paths = () => api.requests.map((r) => decodeURIComponent(r.url));
  const answering = (similar: Reply, samples: Reply) => (r: { url: string }) => (r.url.includes("/similar") ? similar : samples);
  const many = (from: number, count: number) => Array.from({ length: count }, (_, i) => raw(from + i));

  test.each<[string, Reply, Reply, Sound, number[], string[]]>([
    ["the server's similar sounds, the sound itself dropped", { json: { samples: [raw(5), raw(6), raw(7)], ready: true } }, { json: { samples: [] } }, own,
      [6, 7], ["/v1/samples/5/similar"]],
    ["at most twelve", { json: { samples: many(10, 14), ready: true } }, { json: { samples: [] } }, own,
      [10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21], ["/v1/samples/5/similar"]],
    ["not ready: the same type and category", { json: { samples: [raw(6)], ready: false } }, { json: { samples: [raw(5), raw(8)], hasMore: false } }, own,
      [8], ["/v1/samples/5/similar", "/v1/samples?type=loop&category=Keys / Rhodes&limit=13"]],
    ["none: a one-shot without a category asks its pack", { json: { samples: [], ready: true } }, { json: { samples: [raw(9, { type: "oneshot" })] } },
      buildSound(raw(5, { type: "oneshot", category: "" }))!, [9], ["/v1/samples/5/similar", "/v1/samples?type=oneshot&packId=3&limit=13"]],
    ["a failing similar still falls back", { status: 500, json: { error: "boom" } }, { json: { samples: [raw(8)] } }, own,
      [8], ["/v1/samples/5/similar", "/v1/samples?type=loop&category=Keys / Rhodes&limit=13"]],
    ["nothing anywhere", { json: { samples: [raw(5)], ready: true } }, { json: { samples: [raw(5)] } }, own,
      [], ["/v1/samples/5/similar", "/v1/samples?type=loop&category=Keys / Rhodes&limit=13"]],
  ])("%s", async (_, similar, samples, sound, ids, asked) => {
    api.reply = answering(similar, samples);
    const finder = finderOn(api.base);
    expect(finder.known(sound.id)).toBeUndefined();
    expect((await finder.find(sound)).map((s) => Number(s.id))).toEqual(ids);
    expect(paths()).toEqual(asked);
    // Remembered: the second look asks nothing.
    expect((await finder.find(sound)).map((s) => Number(s.id))).toEqual(ids);
    expect(finder.known(sound.id)?.map((s) => Number(s.id))).toEqual(ids);
    expect(paths()).toHaveLength(asked.length);
  });

  test("two looks at once share one search", async () => {
    api.reply = answering({ json: { samples: [raw(6)], ready: true } }, { json: { samples: [] } });
    const finder = finderOn(api.base);
    const [a, b] = await Promise.all([finder.find(own), finder.find(own)]);
    expect(a).toBe(b);
    expect(paths()).toEqual(["/v1/samples/5/similar"]);
  });

  test("a failing fallback is not remembered: the next look asks again", async () => {
    api.reply = answering({ json: { samples: [], ready: false } }, { status: 503, json: { error: "down" } });
    const finder = finderOn(api.base);
    await expect(finder.find(own)).rejects.toThrow();
    expect(finder.known(own.id)).toBeUndefined();
    api.reply = answering({ json: { samples: [raw(6)], ready: true } }, { json: { samples: [] } });
    expect((await finder.find(own)).map((s) => s.id)).toEqual(["6"]);
    expect(paths()).toEqual(["/v1/samples/5/similar", "/v1/samples?type=loop&category=Keys / Rhodes&limit=13", "/v1/samples/5/similar"]);
  });
});

describe("against the real catalogue service", () => {
  const catalogue = fileURLToPath(new URL("../../../../catalogue", import.meta.url));
  const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  let folder = "";
  let service: ChildProcess | undefined;

  async function freePort(): Promise<number> {
    const probe = net.createServer();
    await new Promise<void>((resolve) => probe.listen(0, "127.0.0.1", resolve));
    const { port } = probe.address() as net.AddressInfo;
    await new Promise<void>((resolve) => probe.close(() => resolve()));
    return port;
  }

  afterAll(async () => {
    if (service && service.exitCode === null) {
      const exited = new Promise((resolve) => service!.once("exit", resolve));
      service.kill("SIGTERM");
      await exited;
    }
    if (folder !== "") rmSync(folder, { recursive: true, force: true });
  });

  test("a demo sound's similar sounds share its type and category and leave it out", async () => {
    folder = mkdtempSync(join(tmpdir(), "velmoranth-similar-"));
    const [apiPort, storagePort] = [await freePort(), await freePort()];
    const env: NodeJS.ProcessEnv = { PATH: process.env.PATH, PYTHONPATH: catalogue, VELMORANTH_CATALOGUE_DATA: join(folder, "data"),
      VELMORANTH_CATALOGUE_API_PORT: String(apiPort), VELMORANTH_CATALOGUE_STORAGE_PORT: String(storagePort) };
    const seeded = spawnSync(python, ["-m", "velmoranth_catalogue", "seed"], { env, encoding: "utf8" });
    expect(seeded.status, seeded.stderr).toBe(0);
    const ready = join(folder, "ready");
    service = spawn(python, ["-m", "velmoranth_catalogue", "serve", "--ready", ready], { env, stdio: "ignore" });
    for (let i = 0; i < 300 && !existsSync(ready) && service.exitCode === null; i++) await new Promise((resolve) => setTimeout(resolve, 50));
    expect(existsSync(ready)).toBe(true);

    const client = new BackendClient(`http://127.0.0.1:${apiPort}`);
    client.setLocalAccount(device);
    client.setToken(await client.login("demo@velmoranth.invalid", "velmoranth-demo", { deviceName: device.deviceName }));
    const finder = new SimilarSounds({ similar: (id) => client.similar(id), samples: (q) => client.samples(q) });
    const all = (await client.samples({ limit: 100 })).samples;
    const sound = all.find((s) => s.category !== "" && all.filter((o) => o.category === s.category && o.loop === s.loop).length > 2)!;
    const found = await finder.find(sound);
    expect(found.length).toBeGreaterThan(0);
    expect(found.length).toBeLessThanOrEqual(12);
    expect(found.every((s) => s.id !== sound.id && s.category === sound.category && s.loop === sound.loop)).toBe(true);
    expect(finder.known(sound.id)).toBe(found);
  }, 60_000);
});
