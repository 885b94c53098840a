// Every sidebar entry names what it opens, so that a test driving the real window can find it.
import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { expect, test } from "vitest";
import { defaultUserData } from "../../src/stored/userData";
import type { UserData } from "../../src/types";
import { noDownloadActions, noLibraryActions, noPreviewActions } from "../../src/views/actions/soundActions";
import Sidebar from "../../src/views/layout/Sidebar";
import { ViewStore } from "../../src/views/state/ViewStore";
import { ViewContext, type ViewServices } from "../../src/views/ViewContext";
import { TestClock } from "../support/testClock";
import { testAccount } from "../support/account";
import { sessionWithData } from "../support/session";

const me = testAccount();

test("the sidebar's entries carry data-nav", async () => {
  const data: UserData = {
    ...defaultUserData(),
    searches: [{ id: "q1", name: "Dark 808s", query: "808", filters: {} }],
    collections: [{ id: "c1", name: "Intro ideas", samples: [] }],
  };
  const session = await sessionWithData(me, data);
  const store = new ViewStore(me, null, () => {}, new TestClock());
  const services = { store, session, actions: { ...noPreviewActions, ...noDownloadActions, ...noLibraryActions } } as unknown as ViewServices;
  const html = renderToStaticMarkup(createElement(ViewContext.Provider, { value: services }, createElement(Sidebar)));
  session.close();
  const navs = [...html.matchAll(/<button[^>]*data-nav="([^"]+)"[^>]*>/g)].map((m) => m[1]);
  expect(navs).toEqual(["packs", "western", "indian", "midi", "sounds", "loops", "oneshots", "foryou", "instrument",
    "likes", "recent", "downloaded", "saved-search", "collection"]);
  expect(html).toMatch(/data-nav="collection" data-collection-id="c1"/);
  expect(html).toMatch(/data-nav="saved-search" data-search-id="q1"/);
});
