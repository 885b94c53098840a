// The product pages against the real catalogue service: its section and products, downloads opened
// through "openUrl" of a stand-in program, the versions kept in the account's real user data.
import { afterAll, beforeAll, beforeEach, expect, test } from "vitest";
import type { BackendClient } from "../../../src/api/client";
import * as native from "../../../src/native/wrapper";
import { defaultUserData } from "../../../src/stored/userData";
import type { UserData } from "../../../src/types";
import { hasUpdate, sectionShelves, shownProducts, sortedFiles } from "../../../src/views/store/productRules";
import { downloadProductFile, type StoreDeps } from "../../../src/views/store/storeController";
import { ViewStore } from "../../../src/views/state/ViewStore";
import { testAccount } from "../../support/account";
import { startCatalogueService, type CatalogueService } from "../../support/catalogueService";
import { sessionWithData } from "../../support/session";
import { startStandInProgram } from "../../support/standInProgram";

let opens: boolean[] = [];
const program = startStandInProgram(["openUrl"], () => opens.shift() ?? true);
const openCalls = () => program.calls.filter((c) => c.name === "openUrl").map((c) => c.params);

let service: CatalogueService;
let demo: BackendClient;
beforeAll(async () => {
  service = await startCatalogueService();
  demo = await service.signedIn();
}, 60_000);
afterAll(() => service.stop());
beforeEach(() => {
  program.calls.length = 0;
  opens = [];
});

async function view(client: BackendClient, stored: Record<string, string> = {}) {
  const me = await client.me();
  const data: UserData = { ...defaultUserData(), products: stored };
  const session = await sessionWithData(testAccount({ email: me.email }), data);
  const store = new ViewStore(me, null, () => {});
  const deps: StoreDeps = { backend: client, openUrl: (url, text) => native.openUrl(url, text), userData: session.userData, store };
  return { store, deps, stored: () => session.userData.current()!.products };
}

test("the section: its products for each platform, no shelves for two products", async () => {
  const section = await demo.section(1);
  expect([section.name, section.products.map((p) => p.name)]).toEqual(["Plug-ins", ["Tape Saturator", "Velmoranth Tuner"]]);
  expect(sectionShelves(section, "all", "")).toEqual([]);
  expect([shownProducts(section.products, "linux", "").map((p) => p.id), shownProducts(section.products, "mac", "").map((p) => p.id)]).toEqual([[1], [2, 1]]);
  const product = await demo.product(2);
  expect(sortedFiles(product.files, "mac").map((f) => [f.label, f.kind])).toEqual([["Torrent for Mac", "magnet"], ["Installer for Windows", "link"]]);
}, 30_000);

test.each([
  ["a stored file", 1, 1, "The download started in your browser", "1.2.0"],
  ["a link", 2, 2, "The download started in your browser", "2.0.1"],
  ["a magnet", 2, 3, "Opening in your torrent app…", "2.0.1"],
])("downloading %s: opened, its version kept, an older one no longer an update", async (_, productId, fileId, text, version) => {
  const { store, deps, stored } = await view(demo, { [String(productId)]: "0.9" });
  const product = await demo.product(productId);
  expect(hasUpdate(product, stored())).toBe(true);
  await downloadProductFile(deps, product, product.files.find((f) => f.id === fileId)!);
  const [[url, clip]] = openCalls() as [[string, string]];
  expect([clip, store.snapshot().toast?.text, store.snapshot().error, stored()[String(productId)], hasUpdate(product, stored())]).toEqual(["", text, null, version, false]);
  if (fileId === 3) expect(url).toBe("magnet:?xt=urn:btih:0000000000000000000000000000000000000000");
  if (fileId === 2) expect(url).toBe("https://velmoranth.invalid/products/tape-saturator-2.0.1.exe");
  if (fileId === 1) expect(url).toMatch(/velmoranth-tuner-1\.2\.0\.zip/);
}, 30_000);

test("the program not opening the address keeps nothing and says so", async () => {
  const { store, deps, stored } = await view(demo);
  const product = await demo.product(1);
  opens = [false];
  await downloadProductFile(deps, product, product.files[0]!);
  expect([openCalls().length, store.snapshot().error, store.snapshot().toast, stored()]).toEqual([1, "Could not open the download. Please try again.", null, {}]);
}, 30_000);

test("a members' product without a plan opens the plans with the service's message", async () => {
  const free = await service.signedInAs("free-store@velmoranth.invalid");
  const { store, deps, stored } = await view(free);
  const product = await free.product(2);
  await downloadProductFile(deps, product, product.files[0]!);
  expect([store.snapshot().plansReason, store.snapshot().error, openCalls(), stored()]).toEqual([
    "“Tape Saturator” is for members. Get a plan to download it.",
    null,
    [],
    {},
  ]);
}, 30_000);

test("a file the service does not know shows its message", async () => {
  const { store, deps } = await view(demo);
  const product = await demo.product(1);
  await downloadProductFile(deps, product, { ...product.files[0]!, id: 99 });
  expect([store.snapshot().error, store.snapshot().plansReason, openCalls()]).toEqual(["File not found", null, []]);
}, 30_000);
