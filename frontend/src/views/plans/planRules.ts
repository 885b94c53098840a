// The plans dialog's rules: how a plan's length and prices read, the purchase message, and the
// addresses of the contact channels it is sent through.
import { channelBases } from "../../config";
import type { PlanOffer, StoreInfo } from "../../types";

const daysPerMonth = 30.4;

const counted = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

// "" when the server gave no length.
export function planDuration(days: number): string {
  if (!(days > 0)) return "";
  if (days < 28) return counted(Math.round(days), "day", "days");
  if (days < 360) return counted(Math.round(days / daysPerMonth), "month", "months");
  if (days < 720) return "1 year";
  return counted(Math.round(days / 365), "year", "years");
}

const rupeeFormat = new Intl.NumberFormat("en-IN", { maximumFractionDigits: 0 });

export function rupees(amount: number): string {
  return `₹${rupeeFormat.format(Math.round(amount))}`;
}

// "" unless positive; cents only when there are some.
export function dollars(amount: number): string {
  if (!(amount > 0)) return "";
  return `$${Number.isInteger(amount) ? String(amount) : amount.toFixed(2)}`;
}

// The price per month for a plan whose length reads as two months or more, else "".
export function perMonth(plan: PlanOffer): string {
  const months = plan.durationDays / daysPerMonth;
  if (plan.durationDays < 28 || Math.round(months) < 2 || !(plan.priceInr > 0)) return "";
  return `${rupees(plan.priceInr / months)} / month`;
}

// The price as the purchase message names it.
export function priceText(plan: PlanOffer): string {
  return [rupees(plan.priceInr), dollars(plan.priceUsd)].filter((p) => p !== "").join(" / ");
}

// Used when the store gives no template of its own.
export const defaultTemplate = "Hi! I'd like the {plan} plan of Velmoranth ({price}). My account is {email}.";

// One pass over the template, so that a plan name or an address holding "{email}" or "$&" stays as it is.
export function purchaseMessage(template: string, plan: PlanOffer, email: string): string {
  const values: Record<string, string> = { plan: plan.name, price: priceText(plan), email };
  const text = template.trim() === "" ? defaultTemplate : template;
  return text.replace(/\{(plan|price|email)\}/g, (_, name: string) => values[name]!);
}

export type ChannelKind = "telegram" | "whatsapp" | "gmail";

export interface Channel {
  kind: ChannelKind;
  label: string;
  // How the button shows the store's contact, and who the false-answer text names.
  contact: string;
  address: string;
}

export const channelLabels: Record<ChannelKind, string> = { telegram: "Telegram", whatsapp: "WhatsApp", gmail: "Gmail" };

// The program refuses longer links (and so copies nothing); the message then goes by the clipboard alone.
export const linkLimit = 4096;

const enc = encodeURIComponent;

// A store's contact only fills its own part of the address: a Telegram handle is letters, digits and
// underscores, a WhatsApp number its digits, an e-mail address one encoded field. Anything else is
// not offered.
export function telegramHandle(text: string): string | null {
  const handle = text.trim().replace(/^@/, "");
  return /^[A-Za-z0-9_]{1,64}$/.test(handle) ? handle : null;
}

export function whatsappDigits(text: string): string | null {
  const digits = text.replace(/\D/g, "");
  return digits.length >= 5 && digits.length <= 20 ? digits : null;
}

export function mailAddress(text: string): string | null {
  const address = text.trim();
  return /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(address) && address.length <= 254 ? address : null;
}

const within = (full: string, short: string) => (full.length <= linkLimit ? full : short);

export function purchaseChannels(store: StoreInfo, planName: string, message: string): Channel[] {
  const channels: Channel[] = [];
  const handle = telegramHandle(store.contact.telegram);
  if (handle !== null) {
    const base = `${channelBases.telegram}${handle}`;
    channels.push({ kind: "telegram", label: "Telegram", contact: `@${handle}`, address: within(`${base}?text=${enc(message)}`, base) });
  }
  const digits = whatsappDigits(store.contact.whatsapp);
  if (digits !== null) {
    const base = `${channelBases.whatsapp}${digits}`;
    channels.push({ kind: "whatsapp", label: "WhatsApp", contact: store.contact.whatsapp.trim(), address: within(`${base}?text=${enc(message)}`, base) });
  }
  const mail = mailAddress(store.contact.email);
  if (mail !== null) {
    const base = `${channelBases.gmail}&to=${enc(mail)}&su=${enc(`Velmoranth ${planName} plan`)}`;
    channels.push({ kind: "gmail", label: "Gmail", contact: mail, address: within(`${base}&body=${enc(message)}`, base) });
  }
  return channels;
}

export function notOpenedText(channel: Channel): string {
  return `Could not open ${channel.label}. The message is copied — send it to ${channel.contact}.`;
}

export function plansTitle(planActive: boolean): string {
  return planActive ? "Plans & renewal" : "Upgrade Velmoranth";
}

export const plansIntro = "Every plan includes unlimited downloads of every sound.";
export const notActiveText = "Not activated yet. We'll switch it on as soon as your payment is confirmed.";

export function activeText(planName: string): string {
  return `Your ${planName} plan is active. Happy downloading!`;
}
