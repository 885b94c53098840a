// The list views as the content draws them from an account's user data: titles, the filter bar and
// the text of an empty list; a collection that is gone shows the sounds view.
import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, test } from "vitest";
import { defaultUserData } from "../../src/stored/userData";
import { repairFilters } from "../../src/stored/windowPlace";
import type { UserData, View } from "../../src/types";
import Content from "../../src/views/Content";
import { ViewStore } from "../../src/views/state/ViewStore";
import { servicesWithoutBackend } from "../../src/views/servicesWithoutBackend";
import { ViewContext } from "../../src/views/ViewContext";
import { storedSound } from "../stored/fixtures";
import { TestClock } from "../support/testClock";
import { testAccount } from "../support/account";
import { sessionWithData } from "../support/session";

const me = testAccount();

async function render(view: View, data: UserData, type: "all" | "loop" = "all") {
  const session = await sessionWithData(me, data);
  const entry = { view, filters: { ...repairFilters(undefined), type } };
  const store = new ViewStore(me, { account: me.email, history: { entries: [entry], index: 0 }, query: "", sort: { field: "recent", ascending: false }, selected: null, nowPlaying: null }, () => {}, new TestClock());
  const never = () => new Promise<never>(() => {});
  const services = servicesWithoutBackend(store, { session, samples: never, forYou: never });
  const html = renderToStaticMarkup(createElement(ViewContext.Provider, { value: services }, createElement(Content)));
  session.close();
  return html;
}

const title = (html: string) => /<h1>([^<]*)<\/h1>/.exec(html)?.[1];

describe("the list views", () => {
  const data: UserData = { ...defaultUserData(), collections: [{ id: "c1", name: "Intro ideas", samples: [] }], recent: [storedSound("4", { name: "Hat 04" })] };
  test.each<[string, View, string, string | null]>([
    ["no likes", { kind: "likes" }, "Likes", "Sounds you like show up here. Click the ♡ on any sound."],
    ["a played sound", { kind: "recent" }, "Recently played", null],
    ["nothing downloaded", { kind: "downloaded" }, "Downloaded", "Sounds you download show up here — and work without internet."],
    ["an empty collection, by its name", { kind: "collection", id: "c1" }, "Intro ideas", "This collection is empty. Add sounds from the ⋮ menu."],
    ["suggestions on their way", { kind: "foryou" }, "For you", "Finding sounds for you…"],
  ])("%s", async (_name, view, heading, emptyText) => {
    const html = await render(view, data);
    expect(title(html)).toBe(heading);
    expect(html).toContain('data-role="filter-type"');
    if (emptyText !== null) expect(html).toContain(emptyText);
    else expect(html).toContain("Hat 04");
  });

  test("a collection that is gone shows the sounds view", async () => {
    const html = await render({ kind: "collection", id: "gone" }, data, "loop");
    expect(title(html)).toBe("Loops");
    expect(html).toContain('data-role="filter-type"');
    expect(html).not.toContain("This collection is empty.");
    // The sounds view is loading its first page, not telling of no matches.
    expect(html).not.toContain("No sounds match these filters.");
  });
});
