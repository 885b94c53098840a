// The real catalogue service for a test file: a fresh demo catalogue in a temporary folder, the API
// over plain HTTP on a free loopback port, and a client signed in as the demo account.
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import net from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { BackendClient } from "../../src/api/client";

const catalogue = fileURLToPath(new URL("../../../catalogue", import.meta.url));
const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
const device = { deviceId: "page-tests-2", deviceName: "Page tests", token: "", appVersion: "0.4.0", os: "Linux" };

export interface CatalogueService {
  base: string;
  signedIn(): Promise<BackendClient>;
  // Another account, made with the service's own tool (no plan unless planDays), signed in.
  signedInAs(email: string, planDays?: number): Promise<BackendClient>;
  // Runs one of the service's commands (such as plan-grant) on its catalogue.
  run(args: string[], input?: string): string;
  // Runs Python with the service's modules and settings (for reading back what it stored).
  python(script: string): string;
  stop(): Promise<void>;
}

async function freePort(): Promise<number> {
  const probe = net.createServer();
  await new Promise<void>((resolve) => probe.listen(0, "127.0.0.1", resolve));
  const { port } = probe.address() as net.AddressInfo;
  await new Promise<void>((resolve) => probe.close(() => resolve()));
  return port;
}

export async function startCatalogueService(): Promise<CatalogueService> {
  const folder = mkdtempSync(join(tmpdir(), "velmoranth-page-catalogue-"));
  const [apiPort, storagePort] = [await freePort(), await freePort()];
  const env: NodeJS.ProcessEnv = { PATH: process.env.PATH, PYTHONPATH: catalogue, VELMORANTH_CATALOGUE_DATA: join(folder, "data"),
    VELMORANTH_CATALOGUE_API_PORT: String(apiPort), VELMORANTH_CATALOGUE_STORAGE_PORT: String(storagePort) };
  const seeded = spawnSync(python, ["-m", "velmoranth_catalogue", "seed"], { env, encoding: "utf8" });
  if (seeded.status !== 0) throw new Error(`the catalogue could not be seeded:\n${seeded.stdout}${seeded.stderr}`);
  const ready = join(folder, "ready");
  const service: ChildProcess = spawn(python, ["-m", "velmoranth_catalogue", "serve", "--ready", ready], { env, stdio: "ignore" });
  for (let i = 0; i < 300 && !existsSync(ready); i++) {
    if (service.exitCode !== null) break;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  if (!existsSync(ready)) throw new Error("the catalogue service did not start");
  const base = `http://127.0.0.1:${apiPort}`;
  const run = (args: string[], input = "") => {
    const done = spawnSync(python, ["-m", "velmoranth_catalogue", ...args], { env, input, encoding: "utf8" });
    if (done.status !== 0) throw new Error(`${args[0]} failed:\n${done.stdout}${done.stderr}`);
    return done.stdout;
  };
  const signIn = async (email: string, password: string) => {
    const client = new BackendClient(base);
    client.setLocalAccount(device);
    client.setToken(await client.login(email, password, { deviceName: device.deviceName }));
    return client;
  };
  const python3 = (script: string) => {
    const done = spawnSync(python, ["-c", script], { env, encoding: "utf8" });
    if (done.status !== 0) throw new Error(`the script failed:\n${done.stdout}${done.stderr}`);
    return done.stdout;
  };
  return {
    base,
    signedIn: () => signIn("demo@velmoranth.invalid", "velmoranth-demo"),
    async signedInAs(email, planDays = 0) {
      const password = "page-tests-password";
      run(["account-create", email, "Page tests", "--plan-days", String(planDays)], `${password}\n`);
      return signIn(email, password);
    },
    run,
    python: python3,
    async stop() {
      if (service.exitCode === null) {
        const exited = new Promise((resolve) => service.once("exit", resolve));
        service.kill("SIGTERM");
        await exited;
      }
      rmSync(folder, { recursive: true, force: true });
    },
  };
}
