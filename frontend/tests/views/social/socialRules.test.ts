// The rules of the codes, feedback and "What's new" dialogs: what a code and a message must be,
// the texts shown and what a report sends.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { BackendClient } from "../../../src/api/client";
import { buildPack, buildSound } from "../../../src/api/records";
import { defaultUserData } from "../../../src/stored/userData";
import type { NotificationEntry, ReferralInfo } from "../../../src/types";
import type { FeedbackTarget } from "../../../src/views/dialogs/dialogTypes";
import { codeAppliedText, redeemableCode, referralCountsText, referralSentence, typedCode } from "../../../src/views/social/codes";
import { feedbackReport, feedbackTitle, firstKind, packTarget, soundTarget } from "../../../src/views/social/feedback";
import { ageText, isUnread, notificationText, seenAfterShowing, unreadCount, withShownSeen } from "../../../src/views/social/whatsNew";
import { startAnsweringServer, type AnsweringServer } from "../../support/answeringServer";

describe("a code", () => {
  test.each([
    ["summer30", "SUMMER30"],
    ["  spring-7 ", "SPRING-7"],
    ["abc", "ABC"],
    ["A B", "A B"],
    ["x".repeat(40), "X".repeat(40)],
    [` ${"y".repeat(40)}\t`, "Y".repeat(40)],
    ["", null],
    ["ab", null],
    ["  ab  ", null],
    ["     ", null],
    ["x".repeat(41), null],
  ])("%j → %j", (typed, sent) => expect(redeemableCode(typed)).toBe(sent));

  test("is upper-cased as it is typed", () => expect(typedCode("welcome-Back 3")).toBe("WELCOME-BACK 3"));

  test.each([
    [{ days: 30, plan: "Member", expiresAt: 1 }, "Code applied: 30 days of Member. Enjoy!"],
    [{ days: 14, plan: "Studio Pro", expiresAt: 1 }, "Code applied: 14 days of Studio Pro. Enjoy!"],
    [{ days: 7, plan: "", expiresAt: 1 }, "Code applied: 7 days of your plan. Enjoy!"],
    [{ days: 7, plan: "  ", expiresAt: 1 }, "Code applied: 7 days of your plan. Enjoy!"],
  ])("applied: %j", (answer, text) => expect(codeAppliedText(answer)).toBe(text));
});

describe("the invite", () => {
  const info = (signupDays: number, rewardDays: number): ReferralInfo => ({ code: "ABCD1234", signupDays, rewardDays, invited: 3, rewarded: 2, trialDays: 0 });
  test.each([
    [7, 7, "Friends who sign up with your code get 7 extra days of plan, and you get 7 days for each friend who joins."],
    [1, 1, "Friends who sign up with your code get 1 extra day of plan, and you get 1 day for each friend who joins."],
    [7, 0, "Friends who sign up with your code get 7 extra days of plan."],
    [0, 30, "You get 30 days of plan for each friend who signs up with your code."],
    [-2, 5, "You get 5 days of plan for each friend who signs up with your code."],
    [0, 0, ""],
  ])("signup %d, reward %d", (signup, reward, sentence) => expect(referralSentence(info(signup, reward))).toBe(sentence));

  test("the figures", () => expect(referralCountsText(info(7, 7))).toBe("Friends who joined: 3 · rewards received: 2"));
});

describe("feedback", () => {
  const sound = buildSound({ id: 42, packId: 7, packName: "Midnight Trap", name: "808 glide", labels: [] })!;
  const pack = buildPack({ id: 7, name: "Midnight Trap" })!;
  const aboutSound = soundTarget(sound);
  const aboutPack = packTarget(pack);

  test.each([
    [null, "Send feedback", "bug"],
    [aboutSound, "Report: 808 glide", "bad_sound"],
    [aboutPack, "Report: Midnight Trap", "wrong_category"],
  ] as [FeedbackTarget | null, string, string][])("%j: title and first kind", (target, title, kind) => {
    expect([feedbackTitle(target), firstKind(target)]).toEqual([title, kind]);
  });

  test.each([
    ["general, empty", null, "", null],
    ["general, only blanks", null, " \n\t ", null],
    ["general", null, "  The list jumps.  ", { kind: "bug", message: "The list jumps." }],
    ["general, 2000 characters", null, "a".repeat(2000), { kind: "bug", message: "a".repeat(2000) }],
    ["general, 2000 characters and blanks", null, ` ${"a".repeat(2000)} `, { kind: "bug", message: "a".repeat(2000) }],
    ["general, 2001 characters", null, "a".repeat(2001), null],
    ["a sound, no message", aboutSound, "", { kind: "bug", message: "", sampleId: "42", packId: 7 }],
    ["a sound, 2001 characters", aboutSound, "a".repeat(2001), null],
    ["a pack, no message", aboutPack, "", null],
    ["a pack", aboutPack, "BPM is 140, not 70", { kind: "bug", message: "BPM is 140, not 70", packId: 7 }],
  ] as [string, FeedbackTarget | null, string, unknown][])("%s", (_, target, message, report) => {
    expect(feedbackReport(target, "bug", message)).toEqual(report);
  });

  describe("the request", () => {
    let api: AnsweringServer;
    beforeAll(async () => {
      api = await startAnsweringServer({ "POST /v1/feedback": { status: 200, body: { ok: true } } });
    });
    afterAll(() => api.close());

    test.each([
      [null, "idea", "Dark mode for the piano roll", { kind: "idea", message: "Dark mode for the piano roll" }],
      [aboutSound, "bad_sound", "", { kind: "bad_sound", message: "", sampleId: "42", packId: 7 }],
      [aboutPack, "wrong_category", "Not trap", { kind: "wrong_category", message: "Not trap", packId: 7 }],
    ] as const)("%j sends %j", async (target, kind, message, body) => {
      await new BackendClient(api.base).feedback(feedbackReport(target, kind, message)!);
      expect(api.seen.at(-1)!.body).toEqual(body);
    });
  });
});

describe("what's new", () => {
  const hour = 3_600_000;
  const day = 24 * hour;
  const now = Date.UTC(2027, 2, 10, 12);
  const entry = (reason: "new" | "updated", genre: string, at = now): NotificationEntry => ({ reason, at, pack: buildPack({ id: 3, name: "Deep House Keys", genre })! });

  test.each([
    [entry("new", "House"), "New House"],
    [entry("new", "Trap, Hip Hop"), "New Trap"],
    [entry("new", ""), "New pack"],
    [entry("new", "  "), "New pack"],
    [entry("updated", "House"), "New sounds added"],
  ])("%#: %s", (e, text) => expect(notificationText(e)).toBe(text));

  test.each([
    [now + 5 * 60_000, "just now"],
    [now, "just now"],
    [now - hour + 1, "just now"],
    [now - hour, "1 h ago"],
    [now - 5 * hour - 1, "5 h ago"],
    [now - day + 1, "23 h ago"],
    [now - day, "1 d ago"],
    [now - 2 * day + 1, "1 d ago"],
    [now - 13 * day, "13 d ago"],
  ])("at %d: %s", (at, text) => expect(ageText(at, now)).toBe(text));

  test("unread while newer than the seen mark; showing them moves the mark to the newest", () => {
    const entries = [entry("new", "House", now - hour), entry("updated", "", now - 3 * day), entry("new", "", now - 2 * hour)];
    expect(entries.map((e) => isUnread(e, now - 2 * hour))).toEqual([true, false, false]);
    expect([unreadCount(entries, 0), unreadCount(entries, now - 2 * day), unreadCount(entries, now - hour)]).toEqual([3, 2, 0]);
    expect([seenAfterShowing(entries, 0), seenAfterShowing(entries, now), seenAfterShowing([], 5)]).toEqual([now - hour, now, 5]);
    const data = { ...defaultUserData(), seenAt: now - 2 * day };
    expect(withShownSeen(data, entries).seenAt).toBe(now - hour);
    // Nothing newer: the same record, so that nothing is saved.
    const seen = { ...data, seenAt: now };
    expect(withShownSeen(seen, entries)).toBe(seen);
  });
});
