// The one line under the account's name that says what it may do.
import type { AccountPlan } from "../types";

export function planLine(plan: AccountPlan, timeZone?: string): string {
  if (!plan.active) return "Free plan: browse and preview every pack";
  const name = plan.name !== null && plan.name.trim() !== "" ? plan.name.trim() : "Premium";
  if (plan.expiresAt === null || !Number.isFinite(plan.expiresAt)) return name;
  const until = new Intl.DateTimeFormat("en-GB", { day: "numeric", month: "long", year: "numeric", timeZone }).format(plan.expiresAt);
  return `${name} until ${until}`;
}
