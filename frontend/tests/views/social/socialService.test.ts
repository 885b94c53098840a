// The codes, feedback and "What's new" controllers against the real catalogue service: a coupon
// made with the service's own tool redeemed by a free account, refused codes, the invite figures
// after a friend joined, feedback the service keeps, and following packs until they show as new.
import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { BackendClient } from "../../../src/api/client";
import type { AccountRecord, Follow } from "../../../src/types";
import { toggleFollow, followingText, unfollowedText } from "../../../src/views/pack/follows";
import { packFollow } from "../../../src/views/pack/packHeader";
import { CodesTabs } from "../../../src/views/social/CodesDialog";
import { CodesController, copyFailedText, type CodesDeps } from "../../../src/views/social/CodesController";
import { FeedbackForm } from "../../../src/views/social/FeedbackDialog";
import { FeedbackController } from "../../../src/views/social/FeedbackController";
import { packTarget, soundTarget } from "../../../src/views/social/feedback";
import { WhatsNewList } from "../../../src/views/social/WhatsNewPanel";
import { ageText, notificationText, unreadCount, withShownSeen } from "../../../src/views/social/whatsNew";
import { ViewStore } from "../../../src/views/state/ViewStore";
import { startCatalogueService, type CatalogueService } from "../../support/catalogueService";
import { sessionWithData } from "../../support/session";
import { TestClock } from "../../support/testClock";
import { defaultUserData } from "../../../src/stored/userData";

let service: CatalogueService;
beforeAll(async () => {
  service = await startCatalogueService();
}, 60_000);
afterAll(() => service.stop());

const device = { deviceId: "social-tests", deviceName: "Social tests", token: "", appVersion: "0.4.0", os: "Linux" };
let accounts = 0;

// A new account signed up on the service, with an invite code or none.
async function newAccount(code = ""): Promise<{ client: BackendClient; email: string }> {
  const client = new BackendClient(service.base);
  client.setLocalAccount(device);
  const email = `friend${++accounts}@velmoranth.invalid`;
  client.setToken(await client.signup("Friend", email, "friend-password-1", { deviceName: device.deviceName }, code));
  return { client, email };
}

// The dialog's deps over a client; the account record lands where the shell would keep it.
function codesDeps(client: BackendClient, clock = new TestClock(), copied: string[] = [], clipboardWorks = true) {
  const shown: { me: AccountRecord | null } = { me: null };
  const deps: CodesDeps = {
    redeemCoupon: (code) => client.redeemCoupon(code),
    referral: () => client.referral(),
    refreshAccount: async () => {
      shown.me = await client.me();
    },
    copyText: async (text) => {
      if (!clipboardWorks) return false;
      copied.push(text);
      return true;
    },
    clock,
  };
  return { deps, shown };
}

const texts = (html: string) => html.split(/<[^>]+>/).map((t) => t.replaceAll("&#x27;", "'").replaceAll("&amp;", "&").trim()).filter((t) => t !== "");
const codesMarkup = (tab: "redeem" | "invite", controller: CodesController) =>
  renderToStaticMarkup(createElement(CodesTabs, { tab, controller, state: controller.snapshot(), choose: () => {} }));

describe("redeeming a code", () => {
  test("a coupon made with the service's tool gives a free account its plan, and the account is fetched again", async () => {
    service.run(["coupon-make", "studio-week", "14", "--plan", "Studio", "--uses", "5"]);
    const { client } = await newAccount();
    expect((await client.me()).plan.active).toBe(false);
    const { deps, shown } = codesDeps(client);
    const codes = new CodesController(deps);
    codes.setCode(" studio-week ");
    expect(codes.snapshot().code).toBe(" STUDIO-WEEK ");
    expect(codes.canRedeem()).toBe(true);
    await codes.redeem();
    expect(codes.snapshot()).toMatchObject({ applied: "Code applied: 14 days of Studio. Enjoy!", redeemError: null, code: "", redeeming: false });
    expect(shown.me?.plan).toMatchObject({ active: true, name: "Studio" });
    const days = (shown.me!.plan.expiresAt! - Date.now()) / 86_400_000;
    expect(days).toBeGreaterThan(13.9);
    expect(days).toBeLessThanOrEqual(14);
    const html = codesMarkup("redeem", codes);
    expect(html).toContain('data-role="code-message"');
    expect(texts(html)).toContain("Code applied: 14 days of Studio. Enjoy!");
    expect(html).not.toContain('data-role="code-error"');
  }, 30_000);

  test.each([
    ["an unknown code", "NO-SUCH-CODE", "This code doesn't exist. Check it and try again."],
    ["a code used already", "STUDIO-WEEK", "You have already used this code."],
    ["a code used up", "ONE-USE", "This code has been used up."],
  ])("%s shows the service's message", async (_, code, message) => {
    const demo = await service.signedIn();
    await demo.redeemCoupon("STUDIO-WEEK").catch(() => undefined);
    if (code === "ONE-USE") {
      service.run(["coupon-make", "one-use", "3"]);
      await (await newAccount()).client.redeemCoupon("ONE-USE");
    }
    const { deps, shown } = codesDeps(demo);
    const codes = new CodesController(deps);
    codes.setCode(code);
    await codes.redeem();
    expect(codes.snapshot()).toMatchObject({ applied: null, redeemError: message, code, redeeming: false });
    expect(shown.me).toBeNull();
    const html = codesMarkup("redeem", codes);
    expect(html).toContain('data-role="code-error"');
    expect(texts(html)).toContain(message);
    // Typing again takes the message away.
    codes.setCode(`${code}x`);
    expect(codes.snapshot().redeemError).toBeNull();
  }, 30_000);

  test("a code too short or too long is not sent", async () => {
    const { client } = await newAccount();
    const { deps, shown } = codesDeps(client);
    const codes = new CodesController(deps);
    for (const typed of ["", "ab", " ab ", "x".repeat(41)]) {
      codes.setCode(typed);
      expect(codes.canRedeem()).toBe(false);
      await codes.redeem();
      expect(codes.snapshot()).toMatchObject({ applied: null, redeemError: null, redeeming: false });
    }
    expect(shown.me).toBeNull();
    expect((await client.me()).plan.active).toBe(false);
    expect(codesMarkup("redeem", codes)).toMatch(/data-role="code-redeem" disabled=""/);
  }, 30_000);
});

describe("inviting friends", () => {
  test("the code, the sentence and the figures once a friend joined with it; Copy says Copied for 2 s", async () => {
    const { client } = await newAccount();
    const clock = new TestClock();
    const copied: string[] = [];
    const before = new CodesController(codesDeps(client, clock, copied).deps);
    await before.loadReferral();
    const code = before.snapshot().referral!.code;
    expect(code).toMatch(/^[A-Z0-9]{4,16}$/);
    expect(before.snapshot().referral).toMatchObject({ invited: 0, rewarded: 0, signupDays: 7, rewardDays: 7 });

    const friend = await newAccount(code.toLowerCase());
    expect((await friend.client.me()).plan.active).toBe(true);

    const codes = new CodesController(codesDeps(client, clock, copied).deps);
    await codes.loadReferral();
    expect(codes.snapshot().referral).toMatchObject({ code, invited: 1, rewarded: 1 });
    expect(texts(codesMarkup("invite", codes))).toEqual([
      "Redeem a code", "Invite friends", "Your invite code", code, "Copy",
      "Friends who sign up with your code get 7 extra days of plan, and you get 7 days for each friend who joins.",
      "Friends who joined: 1 · rewards received: 1",
    ]);

    await codes.copy();
    expect(copied).toEqual([code]);
    expect(texts(codesMarkup("invite", codes))).toContain("Copied");
    clock.advance(1_999);
    expect(codes.snapshot().copied).toBe(true);
    // A second copy starts the 2 s again.
    await codes.copy();
    clock.advance(1_999);
    expect(codes.snapshot().copied).toBe(true);
    clock.advance(1);
    expect(codes.snapshot().copied).toBe(false);
    expect(texts(codesMarkup("invite", codes))).toContain("Copy");
  }, 30_000);

  test("a clipboard that refuses is told, not shown as copied", async () => {
    const demo = await service.signedIn();
    const codes = new CodesController(codesDeps(demo, new TestClock(), [], false).deps);
    await codes.loadReferral();
    await codes.copy();
    expect(codes.snapshot()).toMatchObject({ copied: false, inviteError: copyFailedText });
  }, 30_000);

  test("a signed-out client's failure shows in the dialog and can be tried again", async () => {
    const codes = new CodesController(codesDeps(new BackendClient(service.base)).deps);
    await codes.loadReferral();
    const failed = codes.snapshot();
    expect(failed.referral).toBeNull();
    expect(failed.inviteError).not.toBeNull();
    const html = codesMarkup("invite", codes);
    expect(texts(html)).toEqual(expect.arrayContaining([failed.inviteError, "Try again"]));
    expect(html).toMatch(/data-role="referral-copy" disabled=""/);
  }, 30_000);
});

describe("feedback", () => {
  const kept = () =>
    JSON.parse(
      service.python(
        "import json\nfrom velmoranth_catalogue import queries, settings\nfrom velmoranth_catalogue.db import Database\n" +
          "c = Database(settings.Settings().database).connection()\n" +
          "print(json.dumps([[r['kind'], r['message'], r['sample_id'], r['pack_id']] for r in queries.feedback(c)]))"
      )
    ) as unknown[];

  test("general feedback, a sound's report without words and a pack's report are kept by the service", async () => {
    const demo = await service.signedIn();
    const { pack, samples } = await demo.pack(1);
    const sound = samples[0]!;
    const sent: string[] = [];

    const general = new FeedbackController(null, { feedback: (r) => demo.feedback(r) }, () => sent.push("general"));
    expect(general.canSend()).toBe(false);
    general.setKind("idea");
    general.setMessage("  A darker waveform, please. ");
    await general.send();

    const aboutSound = new FeedbackController(soundTarget(sound), { feedback: (r) => demo.feedback(r) }, () => sent.push("sound"));
    expect(aboutSound.snapshot().kind).toBe("bad_sound");
    expect(aboutSound.canSend()).toBe(true);
    await aboutSound.send();

    const aboutPack = new FeedbackController(packTarget(pack), { feedback: (r) => demo.feedback(r) }, () => sent.push("pack"));
    expect(aboutPack.canSend()).toBe(false);
    aboutPack.setMessage("These are house drums.");
    await aboutPack.send();

    expect(sent).toEqual(["general", "sound", "pack"]);
    expect(kept()).toEqual([
      ["idea", "A darker waveform, please.", null, null],
      ["bad_sound", "", Number(sound.id), sound.packId],
      ["wrong_category", "These are house drums.", null, pack.id],
    ]);
  }, 30_000);

  test("a refusal stays in the dialog's error line with what was typed", async () => {
    const signedOut = new BackendClient(service.base);
    const sent: string[] = [];
    const form = new FeedbackController(null, { feedback: (r) => signedOut.feedback(r) }, () => sent.push("closed"));
    form.setMessage("Crackles on export");
    await form.send();
    const state = form.snapshot();
    expect(sent).toEqual([]);
    expect(state).toMatchObject({ message: "Crackles on export", sending: false });
    expect(state.error).not.toBeNull();
    const html = renderToStaticMarkup(createElement(FeedbackForm, { controller: form, state, onCancel: () => {} }));
    expect(html).toContain('data-role="feedback-error"');
    expect(texts(html)).toContain(state.error);
    expect(texts(html).slice(0, 7)).toEqual(["Kind", "Something doesn't work", "Wrong category / BPM / key", "Bad sound (noise, clipping, silent)", "Idea or wish", "Something else", "Message"]);
  }, 30_000);
});

describe("following and what's new", () => {
  const me: AccountRecord = { announcements: [], app: { latest: "", updateUrl: "" }, email: "demo@velmoranth.invalid", name: "Demo", watermark: false, plan: { active: true, name: null, expiresAt: null } };

  test("following two packs lists them as new, opening the list marks them seen, unfollowing drops them", async () => {
    const demo = await service.signedIn();
    const store = new ViewStore(me, null, () => {});
    const deps = { setFollow: demo.setFollow.bind(demo), follows: demo.follows.bind(demo), notifications: demo.notifications.bind(demo), now: () => Date.now() };
    const fresh = (await demo.pack(3)).pack;
    const grown = (await demo.pack(6)).pack;

    await toggleFollow(deps, store, packFollow(fresh));
    expect(store.snapshot().toast?.text).toBe(followingText);
    await toggleFollow(deps, store, packFollow(grown));
    const entries = store.snapshot().notifications;
    const now = Date.now();
    expect(entries.map((e) => [e.pack.name, notificationText(e), ageText(e.at, now)])).toEqual([
      [grown.name, "New sounds added", "2 d ago"],
      [fresh.name, "New EDM", "3 d ago"],
    ]);

    const session = await sessionWithData(me, { ...defaultUserData(), seenAt: 0 });
    const list = (seenAt: number) => renderToStaticMarkup(createElement(WhatsNewList, { entries, seenAt, now, open: () => {} }));
    expect(list(session.userData.current()!.seenAt).split('data-unread="1"').length - 1).toBe(2);
    session.userData.update((data) => withShownSeen(data, entries));
    const seenAt = session.userData.current()!.seenAt;
    expect(seenAt).toBe(entries[0]!.at);
    expect(unreadCount(entries, seenAt)).toBe(0);
    expect(list(seenAt)).not.toContain("data-unread");
    session.close();

    await toggleFollow(deps, store, packFollow(grown));
    await toggleFollow(deps, store, packFollow(fresh));
    expect(store.snapshot().toast?.text).toBe(unfollowedText);
    expect(store.snapshot().notifications).toEqual([]);
    expect(texts(renderToStaticMarkup(createElement(WhatsNewList, { entries: [], seenAt, now, open: () => {} })))).toEqual([
      "What's new for you",
      "Follow genres and packs (the ☆ Follow buttons) to hear about new packs here.",
    ]);
    store.dispose();
  }, 30_000);

  test("a follow the service refuses shows its message and puts back the service's follows", async () => {
    const demo = await service.signedIn();
    await demo.setFollow({ kind: "genre", value: "House" }, true);
    const store = new ViewStore(me, null, () => {});
    const deps = { setFollow: demo.setFollow.bind(demo), follows: demo.follows.bind(demo), notifications: demo.notifications.bind(demo), now: () => Date.now() };
    const blank: Follow = { kind: "genre", value: "   " };
    await toggleFollow(deps, store, blank);
    expect(store.snapshot().error).toBe("Nothing to follow.");
    expect(store.snapshot().follows).toEqual([{ kind: "genre", value: "House" }]);
    expect(store.snapshot().toast).toBeNull();
    await demo.setFollow({ kind: "genre", value: "House" }, false);
    store.dispose();
  }, 30_000);
});
