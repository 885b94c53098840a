import { expect, test } from "vitest";
import { planLine } from "../../src/shell/planLine";
import type { AccountPlan } from "../../src/types";

test.each<[AccountPlan, string]>([
  [{ active: false, name: null, expiresAt: null }, "Free plan: browse and preview every pack"],
  [{ active: false, name: "Pro", expiresAt: 1_800_000_000_000 }, "Free plan: browse and preview every pack"],
  [{ active: true, name: "Pro yearly", expiresAt: 1_800_000_000_000 }, "Pro yearly until 15 January 2027"],
  [{ active: true, name: "Pro", expiresAt: null }, "Pro"],
  [{ active: true, name: null, expiresAt: 0 }, "Premium until 1 January 1970"],
  [{ active: true, name: "  ", expiresAt: null }, "Premium"],
])("%j -> %s", (plan, line) => {
  expect(planLine(plan, "UTC")).toBe(line);
});
