// How plans read and how their purchase message leaves for a contact channel.
import { describe, expect, test } from "vitest";
import type { PlanOffer, StoreInfo } from "../../../src/types";
import {
  dollars,
  notOpenedText,
  perMonth,
  planDuration,
  priceText,
  purchaseChannels,
  purchaseMessage,
  rupees,
} from "../../../src/views/plans/planRules";

const plan = (fields: Partial<PlanOffer> = {}): PlanOffer => ({ id: 1, name: "Monthly", durationDays: 30, priceInr: 499, priceUsd: 6.99, badge: "", ...fields });

test.each([
  [1, "1 day"],
  [2, "2 days"],
  [27, "27 days"],
  [28, "1 month"],
  [45, "1 month"],
  [46, "2 months"],
  [90, "3 months"],
  [182, "6 months"],
  [359, "12 months"],
  [360, "1 year"],
  [365, "1 year"],
  [719, "1 year"],
  [720, "2 years"],
  [1095, "3 years"],
  [1277, "3 years"],
  [1278, "4 years"],
  [0, ""],
  [-5, ""],
])("%i days read as %j", (days, text) => {
  expect(planDuration(days)).toBe(text);
});

test.each([
  [499, "₹499"],
  [499.6, "₹500"],
  [3999, "₹3,999"],
  [100000, "₹1,00,000"],
  [0, "₹0"],
])("%d rupees: %s", (amount, text) => {
  expect(rupees(amount)).toBe(text);
});

test.each([
  [6.99, "$6.99"],
  [48, "$48"],
  [6.5, "$6.50"],
  [0, ""],
  [-1, ""],
])("%d dollars: %j", (amount, text) => {
  expect(dollars(amount)).toBe(text);
});

test.each([
  ["a month", 30, 499, ""],
  ["45 days, still one month", 45, 700, ""],
  ["46 days, two months", 46, 700, "₹463 / month"],
  ["three months", 90, 1299, "₹439 / month"],
  ["a year", 365, 3999, "₹333 / month"],
  ["two years", 730, 5999, "₹250 / month"],
  ["days only", 14, 199, ""],
  ["free", 90, 0, ""],
])("the price per month for %s", (_, durationDays, priceInr, text) => {
  expect(perMonth(plan({ durationDays, priceInr }))).toBe(text);
});

test.each([
  ["rupees and dollars", plan(), "₹499 / $6.99"],
  ["rupees alone", plan({ priceUsd: 0 }), "₹499"],
])("the price named in the message: %s", (_, offer, text) => {
  expect(priceText(offer)).toBe(text);
});

describe("the purchase message", () => {
  const template = "Hi! I'd like the {plan} plan of Velmoranth ({price}). My account is {email}.";
  test.each([
    ["the store's template", template, plan(), "ana@example.com", "Hi! I'd like the Monthly plan of Velmoranth (₹499 / $6.99). My account is ana@example.com."],
    ["every place filled", "{plan}/{plan} {email} {price}", plan({ name: "Pro", priceUsd: 0 }), "a@b.in", "Pro/Pro a@b.in ₹499"],
    ["names holding placeholders stay as they are", "{plan} for {email}", plan({ name: "{email} $& $1" }), "x$'@y.in", "{email} $& $1 for x$'@y.in"],
    ["unknown braces stay", "{plan} {name} {}", plan(), "e@x.in", "Monthly {name} {}"],
    ["no template of the store's", "  ", plan({ name: "Yearly", priceInr: 3999, priceUsd: 0 }), "e@x.in", "Hi! I'd like the Yearly plan of Velmoranth (₹3,999). My account is e@x.in."],
  ])("%s", (_, text, offer, email, message) => {
    expect(purchaseMessage(text, offer, email)).toBe(message);
  });
});

describe("the contact channels", () => {
  const store = (contact: Partial<StoreInfo["contact"]>): StoreInfo => ({
    plans: [],
    contact: { telegram: "velmoranth_store", whatsapp: "+1 555 0100", email: "store@velmoranth.invalid", ...contact },
    message: "",
  });
  const message = "Hi & welcome #1\nsecond line 🎹 ü";
  const encoded = "Hi%20%26%20welcome%20%231%0Asecond%20line%20%F0%9F%8E%B9%20%C3%BC";

  test("every channel the store lists, with its contact shown and the message encoded", () => {
    expect(purchaseChannels(store({}), "Monthly", message)).toEqual([
      { kind: "telegram", label: "Telegram", contact: "@velmoranth_store", address: `https://t.me/velmoranth_store?text=${encoded}` },
      { kind: "whatsapp", label: "WhatsApp", contact: "+1 555 0100", address: `https://wa.me/15550100?text=${encoded}` },
      {
        kind: "gmail",
        label: "Gmail",
        contact: "store@velmoranth.invalid",
        address: `https://mail.google.com/mail/?view=cm&fs=1&to=store%40velmoranth.invalid&su=Velmoranth%20Monthly%20plan&body=${encoded}`,
      },
    ]);
  });

  test.each([
    ["a handle given with its at sign", { telegram: "@shop_1" }, "telegram", "https://t.me/shop_1?text=x", "@shop_1"],
    ["a handle with a path or query is not offered", { telegram: "shop/../evil?x=1" }, "telegram", null, null],
    ["a handle with a host is not offered", { telegram: "evil.example/x" }, "telegram", null, null],
    ["a number keeps its digits only", { whatsapp: "+91 (98) 765-43210" }, "whatsapp", "https://wa.me/919876543210?text=x", "+91 (98) 765-43210"],
    ["a number without digits is not offered", { whatsapp: "call us" }, "whatsapp", null, null],
    ["an address fills the to field only", { email: "a&su=x@b.in" }, "gmail", "https://mail.google.com/mail/?view=cm&fs=1&to=a%26su%3Dx%40b.in&su=Velmoranth%20Pro%20plan&body=x", "a&su=x@b.in"],
    ["not an address", { email: "nobody" }, "gmail", null, null],
    ["an empty contact is not listed", { telegram: "" }, "telegram", null, null],
  ])("%s", (_, contact, kind, address, shown) => {
    const channel = purchaseChannels(store(contact), "Pro", "x").find((c) => c.kind === kind);
    expect([channel?.address ?? null, channel?.contact ?? null]).toEqual([address, shown]);
  });

  // The program's link rule: https, a host with a dot and no at sign, none of these characters, at most 4096.
  const passesLinkRule = (link: string) => {
    if (link.length > 4096 || /[\r\n\t\\" <>]/.test(link) || !link.startsWith("https://")) return false;
    const host = link.slice(8).split("/")[0]!;
    return host !== "" && !host.includes("@") && host.includes(".");
  };

  test.each([
    ["the demo store", "Monthly", message],
    ["quotes, angle brackets, tabs and backslashes", "A \"b\" <c>", "say \"hi\"\t<b>\\n</b>\r\n"],
    ["a message too long for a link", "Monthly", "x".repeat(5000)],
  ])("every address passes the program's link rule: %s", (_, planName, text) => {
    const channels = purchaseChannels(store({}), planName, text);
    expect(channels).toHaveLength(3);
    for (const channel of channels) expect([channel.kind, passesLinkRule(channel.address)]).toEqual([channel.kind, true]);
  });

  test("a message too long for a link leaves only the clipboard to carry it", () => {
    const addresses = purchaseChannels(store({}), "Monthly", "x".repeat(5000)).map((c) => c.address);
    expect(addresses).toEqual([
      "https://t.me/velmoranth_store",
      "https://wa.me/15550100",
      "https://mail.google.com/mail/?view=cm&fs=1&to=store%40velmoranth.invalid&su=Velmoranth%20Monthly%20plan",
    ]);
  });

  test.each([
    ["telegram", "Could not open Telegram. The message is copied — send it to @velmoranth_store."],
    ["whatsapp", "Could not open WhatsApp. The message is copied — send it to +1 555 0100."],
    ["gmail", "Could not open Gmail. The message is copied — send it to store@velmoranth.invalid."],
  ])("the text when %s does not open", (kind, text) => {
    const channel = purchaseChannels(store({}), "Monthly", "x").find((c) => c.kind === kind)!;
    expect(notOpenedText(channel)).toBe(text);
  });
});
