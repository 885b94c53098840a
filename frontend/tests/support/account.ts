// The signed-in account most page tests use.
import type { AccountRecord } from "../../src/types";

export function testAccount(changes: Partial<AccountRecord> = {}): AccountRecord {
  return {
    announcements: [],
    app: { latest: "", updateUrl: "" },
    email: "ana@example.com",
    name: "Ana Lima",
    watermark: false,
    plan: { active: true, name: "Pro", expiresAt: null },
    ...changes,
  };
}
