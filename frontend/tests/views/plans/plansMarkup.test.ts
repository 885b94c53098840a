// The plans dialog as it renders: its titles, the plans as cards, the purchase part and its hooks.
import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { expect, test } from "vitest";
import type { PlanOffer, StoreInfo } from "../../../src/types";
import { PlansDialogView } from "../../../src/views/plans/PlansDialog";
import type { PlansSnapshot } from "../../../src/views/plans/plansController";
import { purchaseChannels } from "../../../src/views/plans/planRules";

const texts = (html: string) =>
  html
    .split(/<[^>]+>/)
    .map((part) => part.replaceAll("&#x27;", "'").replaceAll("&amp;", "&").replaceAll("&quot;", '"').trim())
    .filter((part) => part !== "");
const nothing = () => {};

const offers: PlanOffer[] = [
  { id: 1, name: "Monthly", durationDays: 30, priceInr: 499, priceUsd: 6.99, badge: "" },
  { id: 3, name: "Yearly", durationDays: 365, priceInr: 3999, priceUsd: 0, badge: "Best value" },
];
const store: StoreInfo = { plans: offers, contact: { telegram: "shop", whatsapp: "+1 555 0100", email: "" }, message: "" };
const base: PlansSnapshot = { plans: offers, loadError: null, chosen: null, message: "", channels: [], status: null, error: null, checking: false };
const render = (reason: string, planActive: boolean, plans: Partial<PlansSnapshot>) =>
  renderToStaticMarkup(createElement(PlansDialogView, { reason, planActive, plans: { ...base, ...plans }, onChoose: nothing, onSend: nothing, onCheckPaid: nothing, onClose: nothing }));

const intro = "Every plan includes unlimited downloads of every sound.";
const cards = ["Monthly", "1 month", "₹499", "$6.99", "Yearly", "Best value", "1 year", "₹3,999", "₹333 / month"];

test.each([
  ["with a reason, no plan", "Downloading sounds needs a plan.", false, {}, ["Upgrade Velmoranth", "×", "Downloading sounds needs a plan.", intro, ...cards, "I've paid — check my plan", "Close"]],
  ["without a reason, an active plan", "", true, {}, ["Plans & renewal", "×", intro, ...cards, "I've paid — check my plan", "Close"]],
  ["while the plans load", "", false, { plans: "loading" as const }, ["Upgrade Velmoranth", "×", intro, "I've paid — check my plan", "Close"]],
  ["when they failed", "", false, { plans: "failed" as const, loadError: "Something went wrong." }, ["Upgrade Velmoranth", "×", intro, "Something went wrong.", "I've paid — check my plan", "Close"]],
  ["while checking", "", false, { checking: true, status: null }, ["Upgrade Velmoranth", "×", intro, ...cards, "Checking…", "Close"]],
  ["not activated yet", "", false, { status: "Not activated yet. We'll switch it on as soon as your payment is confirmed." }, ["Upgrade Velmoranth", "×", intro, ...cards, "Not activated yet. We'll switch it on as soon as your payment is confirmed.", "I've paid — check my plan", "Close"]],
])("the dialog %s", (_, reason, active, plans, expected) => {
  expect(texts(render(reason, active, plans))).toEqual(expected);
});

test("a chosen plan: its message and one button per listed channel", () => {
  const message = "Hi! I'd like the Yearly plan.";
  const html = render("", false, { chosen: offers[1]!, message, channels: purchaseChannels(store, "Yearly", message), status: "Could not open Telegram. The message is copied — send it to @shop." });
  expect(texts(html)).toEqual([
    "Upgrade Velmoranth", "×", intro, ...cards,
    "To buy", "Yearly", ", send this message. It is copied for you when a channel opens.", message,
    "Telegram", "@shop", "WhatsApp", "+1 555 0100",
    "Could not open Telegram. The message is copied — send it to @shop.",
    "I've paid — check my plan", "Close",
  ]);
  for (const hook of ['data-role="plans-dialog"', 'data-role="plans-close"', 'data-role="plan" data-plan-id="1"', 'data-role="plan" data-plan-id="3"', 'aria-pressed="true"',
    'data-role="plan-message"', 'data-role="plan-channel" data-channel="telegram"', 'data-role="plan-channel" data-channel="whatsapp"', 'data-role="plan-paid"', 'data-role="plans-status"', 'data-dialog="plans"'])
    expect(html).toContain(hook);
  expect(html).not.toContain('data-channel="gmail"');
});
