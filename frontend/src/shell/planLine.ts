// The one line under the account's name that says what it may do.
import type { AccountPlan } from "../types";

// Fixed names: the browsers' own short months differ by engine and version ("Sep" or "Sept").
const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

export function shortDate(milliseconds: number, timeZone?: string): string {
  const parts = new Intl.DateTimeFormat("en-GB", { day: "numeric", month: "numeric", year: "numeric", timeZone })
    .formatToParts(milliseconds);
  const part = (type: string) => Number(parts.find((p) => p.type === type)?.value ?? 0);
  return `${part("day")} ${MONTHS[part("month") - 1] ?? ""} ${part("year")}`;
}

export function planLine(plan: AccountPlan, timeZone?: string): string {
  if (!plan.active) return "Free · previews only";
  const name = plan.name !== null && plan.name.trim() !== "" ? plan.name.trim() : "Plan";
  if (plan.expiresAt === null || !Number.isFinite(plan.expiresAt)) return name;
  return `${name} · until ${shortDate(plan.expiresAt, timeZone)}`;
}
