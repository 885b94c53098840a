import { expect, test } from "vitest";
import { planLine } from "../../src/shell/planLine";
import type { AccountPlan } from "../../src/types";

test.each<[AccountPlan, string]>([
  [{ active: false, name: null, expiresAt: null }, "Free · previews only"],
  [{ active: false, name: "Pro", expiresAt: 1_800_000_000_000 }, "Free · previews only"],
  [{ active: true, name: "Pro yearly", expiresAt: 1_800_000_000_000 }, "Pro yearly · until 15 Jan 2027"],
  [{ active: true, name: "Pro", expiresAt: Date.UTC(2027, 8, 3, 12) }, "Pro · until 3 Sep 2027"],
  [{ active: true, name: "Pro", expiresAt: null }, "Pro"],
  [{ active: true, name: null, expiresAt: 0 }, "Plan · until 1 Jan 1970"],
  [{ active: true, name: "  ", expiresAt: null }, "Plan"],
])("%j -> %s", (plan, line) => {
  expect(planLine(plan, "UTC")).toBe(line);
});
