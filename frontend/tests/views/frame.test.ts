// The signed-in frame's markup with an account's real user data: the sidebar's groups and counts,
// the account box, the top bar and the banners.
import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, test, vi } from "vitest";
import { buildSound } from "../../src/api/records";
import ReadyScreen from "../../src/shell/ReadyScreen";
import { openReadySession } from "../../src/shell/readySession";
import { defaultUserData, writeUserDataFile } from "../../src/stored/userData";
import type { AccountRecord, UserData } from "../../src/types";
import { TestClock } from "../support/testClock";
import { idlePlayerTexts } from "./playerTexts";

const sound = (id: string) => buildSound({ id, packId: 1, packName: "Midnight Trap", name: `s${id}`, labels: [] })!;

function account(plan: AccountRecord["plan"]): AccountRecord {
  return {
    announcements: [
      { id: 5, title: "Sale", message: "Half off this week.", linkUrl: "", linkLabel: "", tone: "offer" },
      { id: 6, title: "Old news", message: "Seen already.", linkUrl: "", linkLabel: "", tone: "info" },
    ],
    app: { latest: "0.5.0", updateUrl: "https://velmoranth.invalid/get" },
    email: "ana@example.com",
    name: "Ana Lima",
    watermark: false,
    plan,
  };
}

async function render(me: AccountRecord, data: UserData, appVersion: string) {
  const text = writeUserDataFile(me.email, [], data);
  const session = openReadySession(me, null, {
    userData: { load: async () => text, save: async () => true },
    setUiState: async () => true,
    clock: new TestClock(),
    events: null,
  });
  await vi.waitFor(() => expect(session.userData.current()?.likes.length).toBe(data.likes.length));
  const html = renderToStaticMarkup(createElement(ReadyScreen, { me, session, appVersion, signOut: async () => {} }));
  session.close();
  return html;
}

const texts = (html: string) =>
  html
    .split(/<[^>]+>/)
    .map((part) => part.replaceAll("&#x27;", "'").replaceAll("&amp;", "&").trim())
    .filter((part) => part !== "");

describe("the frame", () => {
  const data: UserData = {
    ...defaultUserData(),
    likes: [sound("1"), sound("2")],
    recent: [sound("3")],
    searches: [{ id: "q1", name: "Dark 808s", query: "808", filters: {} }],
    collections: [{ id: "c1", name: "Intro ideas", samples: [sound("1")] }],
    dismissed: [6],
  };

  test("a free account with likes, a saved search and a collection, on an older program", async () => {
    const html = await render(account({ active: false, name: null, expiresAt: null }), data, "0.4.0");
    expect(texts(html)).toEqual([
      "Velmoranth", "Browse", "Packs", "Western packs", "Indian packs", "MIDI packs", "All Sounds", "Loops", "One-shots",
      "For you", "Keys & Kit", "Library", "Likes", "2", "Recently played", "1", "Downloaded", "0",
      "Saved searches", "Dark 808s", "×", "Collections", "+", "Intro ideas", "1",
      "Ana Lima", "Free · previews only",
      "‹", "›", "Downloads", "What's new", "Settings",
      "Velmoranth 0.5.0 is out.", "You have 0.4.0.", "Download update", "×",
      "Sale", "Half off this week.", "×",
      ...idlePlayerTexts,
    ]);
    for (const hook of ['data-role="account-name"', 'data-role="plan-line"', 'data-role="account-menu-button"', 'placeholder="Search packs"', 'maxLength="100"', 'aria-label="Remove Dark 808s"', 'data-role="open-downloads"'])
      expect(html).toContain(hook);
  });

  test("a paid account on the latest program: no Upgrade, no update banner", async () => {
    const html = await render(account({ active: true, name: "Pro", expiresAt: Date.UTC(2027, 0, 15, 12) }), { ...data, dismissed: [5, 6] }, "0.5.0");
    const shown = texts(html);
    expect(shown).toContain("Pro · until 15 Jan 2027");
    for (const absent of ["Upgrade", "Download update", "Sale"]) expect(shown).not.toContain(absent);
  });

  test("the update banner stays away once dismissed", async () => {
    const html = await render(account({ active: true, name: "Pro", expiresAt: null }), { ...data, dismissed: [-1] }, "0.4.0");
    expect(texts(html)).not.toContain("Download update");
  });
});
