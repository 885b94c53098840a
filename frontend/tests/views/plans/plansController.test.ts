// The plans dialog's operations against the real catalogue service (its store, its accounts and the
// tool that grants a plan) and "openUrl" through JUCE's page-side library to a stand-in program.
import { afterAll, beforeAll, beforeEach, expect, test } from "vitest";
import type { BackendClient } from "../../../src/api/client";
import * as native from "../../../src/native/wrapper";
import { PlansController } from "../../../src/views/plans/plansController";
import { ViewStore } from "../../../src/views/state/ViewStore";
import { startCatalogueService, type CatalogueService } from "../../support/catalogueService";
import { startStandInProgram } from "../../support/standInProgram";

let opens: boolean[] = [];
const program = startStandInProgram(["openUrl"], () => opens.shift() ?? true);
const openCalls = () => program.calls.filter((c) => c.name === "openUrl").map((c) => c.params);

let service: CatalogueService;
beforeAll(async () => {
  service = await startCatalogueService();
}, 60_000);
afterAll(() => service.stop());
beforeEach(() => {
  program.calls.length = 0;
  opens = [];
});

let serial = 0;
// A new account of the catalogue without a plan, and the view's store holding its record.
async function freeAccount() {
  const email = `buyer${++serial}@velmoranth.invalid`;
  const client = await service.signedInAs(email);
  const store = new ViewStore(await client.me(), null, () => {});
  store.dispatch({ type: "plans", reason: "Downloading sounds needs a plan." });
  return { email, client, store };
}

function controllerFor(client: BackendClient, store: ViewStore) {
  return new PlansController({
    storeInfo: () => client.store(),
    openUrl: (url, text) => native.openUrl(url, text),
    refreshAccount: async () => store.dispatch({ type: "me", me: await client.me() }),
    store,
  });
}

test("choosing a plan gives its message and the channels, each opened with the message", async () => {
  const { email, client, store } = await freeAccount();
  const plans = controllerFor(client, store);
  await plans.open();
  const offered = plans.snapshot().plans;
  expect(Array.isArray(offered) && offered.map((p) => [p.id, p.name, p.durationDays, p.priceInr, p.priceUsd, p.badge])).toEqual([
    [1, "Monthly", 30, 499, 6.99, ""],
    [2, "Quarterly", 90, 1299, 15.99, "Save 13%"],
    [3, "Yearly", 365, 3999, 47.99, "Best value"],
  ]);

  plans.choose(2);
  const message = `Hi! I'd like the Quarterly plan of Velmoranth (₹1,299 / $15.99). My account is ${email}.`;
  const text = encodeURIComponent(message);
  expect([plans.snapshot().chosen?.name, plans.snapshot().message]).toEqual(["Quarterly", message]);
  expect(plans.snapshot().channels.map((c) => [c.kind, c.contact])).toEqual([
    ["telegram", "@velmoranth_store"],
    ["whatsapp", "+1 555 0100"],
    ["gmail", "store@velmoranth.invalid"],
  ]);

  // The program opens the first two; Gmail does not open.
  opens = [true, true, false];
  await plans.send("telegram");
  expect(plans.snapshot().status).toBeNull();
  await plans.send("whatsapp");
  await plans.send("gmail");
  expect(openCalls()).toEqual([
    [`https://t.me/velmoranth_store?text=${text}`, message],
    [`https://wa.me/15550100?text=${text}`, message],
    [`https://mail.google.com/mail/?view=cm&fs=1&to=store%40velmoranth.invalid&su=Velmoranth%20Quarterly%20plan&body=${text}`, message],
  ]);
  expect(plans.snapshot().status).toBe("Could not open Gmail. The message is copied — send it to store@velmoranth.invalid.");
  // The dialog is still open on the chosen plan.
  expect([store.snapshot().plansReason, plans.snapshot().chosen?.id]).toEqual(["Downloading sounds needs a plan.", 2]);
}, 30_000);

test("I've paid: not yet, then the plan the service switched on closes the dialog", async () => {
  const { email, client, store } = await freeAccount();
  const plans = controllerFor(client, store);
  await plans.open();
  plans.choose(1);

  await plans.checkPaid();
  expect([plans.snapshot().status, plans.snapshot().checking, store.snapshot().plansReason]).toEqual([
    "Not activated yet. We'll switch it on as soon as your payment is confirmed.",
    false,
    "Downloading sounds needs a plan.",
  ]);

  service.run(["plan-grant", email, "30", "--plan", "Monthly"]);
  await plans.checkPaid();
  expect([store.snapshot().plansReason, store.snapshot().toast?.text, store.snapshot().me.plan.active]).toEqual([
    null,
    "Your Monthly plan is active. Happy downloading!",
    true,
  ]);
  expect(plans.snapshot().chosen).toBeNull();
}, 30_000);

test("failures show their message in the dialog's error line", async () => {
  const { client, store } = await freeAccount();
  // The plans of a signed-out client fail with the service's own message.
  const signedOut = await service.signedIn();
  await signedOut.logout();
  const refused = controllerFor(signedOut, store);
  await refused.open();
  expect([refused.snapshot().plans, refused.snapshot().loadError]).toEqual(["failed", "Your session ended. Please sign in again."]);

  const plans = new PlansController({
    storeInfo: () => client.store(),
    openUrl: (url, text) => native.openUrl(url, text),
    refreshAccount: () => signedOut.me().then(() => undefined),
    store,
  });
  await plans.open();
  await plans.checkPaid();
  expect([plans.snapshot().error, plans.snapshot().checking, plans.snapshot().status]).toEqual(["Your session ended. Please sign in again.", false, null]);
}, 30_000);

test("what comes back for an earlier opening changes nothing", async () => {
  const { client, store } = await freeAccount();
  const plans = controllerFor(client, store);
  const opening = plans.open();
  plans.close();
  await opening;
  expect(plans.snapshot().plans).toBe("loading");
  plans.choose(1);
  expect(plans.snapshot().chosen).toBeNull();
}, 30_000);
