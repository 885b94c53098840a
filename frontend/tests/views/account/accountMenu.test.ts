// The account menu's entries, the update check's choice of text and its run through the real bridge.
import { describe, expect, test } from "vitest";
import * as native from "../../../src/native/wrapper";
import { accountMenuEntries, updateChoice } from "../../../src/views/account/accountMenu";
import { checkForUpdates } from "../../../src/views/account/updateCheck";
import { isNewerVersion } from "../../../src/views/layout/versions";
import { ViewStore } from "../../../src/views/state/ViewStore";
import { testAccount } from "../../support/account";
import { startStandInProgram } from "../../support/standInProgram";
import { TestClock } from "../../support/testClock";

let opened = true;
const program = startStandInProgram(["openUrl"], (name) => (name === "openUrl" ? opened : null));

describe("the account menu", () => {
  test.each([
    [false, "Upgrade"],
    [true, "Plans & renewal"],
  ])("with an active plan %s the first entry is %s", (active, first) => {
    expect(accountMenuEntries(active).map((e) => e.label)).toEqual([
      first,
      "Redeem a code…",
      "Invite friends…",
      "Library & storage…",
      "Settings & shortcuts…",
      "Send feedback…",
      "Check for updates",
      "Show downloads folder",
    ]);
    expect(accountMenuEntries(active).map((e) => e.action)).toEqual(["upgrade", "redeem", "invite", "library", "settings", "feedback", "check-updates", "show-folder"]);
  });
});

describe("versions", () => {
  test.each([
    ["1.10", "1.9", true],
    ["1.9", "1.10", false],
    ["0.4", "0.4.0", false],
    ["0.4.0", "0.4", false],
    ["0.4.1", "0.4", true],
    ["0.10.0", "0.9.12", true],
    [" 0.5.0 ", "0.4.0", true],
    ["garbage", "0.4.0", false],
    ["v0.5", "0.4.0", false],
    ["0..5", "0.4.0", false],
    ["", "0.4.0", false],
    ["0.4.0", "0.4.0", false],
  ])("%j is newer than %j: %s", (latest, current, newer) => {
    expect(isNewerVersion(latest, current)).toBe(newer);
  });
});

describe("what the update check says", () => {
  test.each([
    [{ latest: "0.5.0", updateUrl: "https://velmoranth.invalid/download" }, "0.4.0", "https://velmoranth.invalid/download", "Velmoranth 0.5.0 is out — the download opens in your browser."],
    [{ latest: "1.10", updateUrl: "https://u.invalid/" }, "1.9", "https://u.invalid/", "Velmoranth 1.10 is out — the download opens in your browser."],
    [{ latest: "0.4.0", updateUrl: "https://u.invalid/" }, "0.4.0", null, "You have the latest version (0.4.0)."],
    [{ latest: "0.4", updateUrl: "https://u.invalid/" }, "0.4.0", null, "You have the latest version (0.4.0)."],
    [{ latest: "", updateUrl: "https://u.invalid/" }, "0.4.0", null, "You have the latest version (0.4.0)."],
    [{ latest: "soon", updateUrl: "https://u.invalid/" }, "0.4.0", null, "You have the latest version (0.4.0)."],
    [{ latest: "0.5.0", updateUrl: "" }, "0.4.0", null, "Velmoranth 0.5.0 is out."],
  ])("%j with %s", (app, version, open, text) => {
    expect(updateChoice(app, version)).toEqual({ open, text });
  });
});

describe("checking for updates", () => {
  // The view's refresh: it resolves once the fresh record is in the state.
  function refresher(store: ViewStore, app: { latest: string; updateUrl: string } | Error) {
    let asked = 0;
    const refresh = async () => {
      asked++;
      if (app instanceof Error) throw app;
      await new Promise((resolve) => setTimeout(resolve, 0));
      store.dispatch({ type: "me", me: testAccount({ app }) });
    };
    return { refresh, asked: () => asked };
  }

  test.each([
    ["newer", { latest: "0.5.0", updateUrl: "https://velmoranth.invalid/download" }, true, [["https://velmoranth.invalid/download", ""]], "Velmoranth 0.5.0 is out — the download opens in your browser.", null],
    ["the same", { latest: "0.4.0", updateUrl: "https://velmoranth.invalid/download" }, true, [], "You have the latest version (0.4.0).", null],
    ["newer, the browser not started", { latest: "0.5.0", updateUrl: "https://velmoranth.invalid/download" }, false, [["https://velmoranth.invalid/download", ""]], "Velmoranth 0.5.0 is out. Get it from https://velmoranth.invalid/download", null],
    ["the account not read", new Error("Can't reach Velmoranth."), true, [], null, "Can't reach Velmoranth."],
  ] as const)("%s", async (_name, app, answer, opens, toast, error) => {
    opened = answer;
    program.calls.length = 0;
    // The state holds the old record until the refresh brings the new one.
    const store = new ViewStore(testAccount({ app: { latest: "0.4.0", updateUrl: "" } }), null, () => {}, new TestClock());
    const { refresh, asked } = refresher(store, app instanceof Error ? app : { ...app });
    await checkForUpdates({ store, refreshAccount: refresh, appVersion: "0.4.0", openUrl: native.openUrl });
    expect(asked()).toBe(1);
    expect(program.calls.filter((c) => c.name === "openUrl").map((c) => c.params)).toEqual(opens);
    expect(store.snapshot().toast?.text ?? null).toBe(toast);
    expect(store.snapshot().error).toBe(error);
    store.dispose();
  });

  test("an unchanged record: the one in the state is compared", async () => {
    const store = new ViewStore(testAccount({ app: { latest: "0.6.0", updateUrl: "https://u.invalid/" } }), null, () => {}, new TestClock());
    opened = true;
    program.calls.length = 0;
    await checkForUpdates({ store, refreshAccount: async () => {}, appVersion: "0.4.0", openUrl: native.openUrl });
    expect(program.calls.map((c) => c.params)).toEqual([["https://u.invalid/", ""]]);
    expect(store.snapshot().toast?.text).toBe("Velmoranth 0.6.0 is out — the download opens in your browser.");
    store.dispose();
  });
});
