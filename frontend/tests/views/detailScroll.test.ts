// Another sound's details start at the top of the panel.
import { describe, expect, test } from "vitest";
import { scrollPanelToTop } from "../../src/views/detail/DetailPanel";

describe("the detail panel's scroll on a new sound", () => {
  test("the panel that holds the details goes back to the top", () => {
    const panel = { scrollTop: 250 };
    const asked: string[] = [];
    scrollPanelToTop({ closest: (selector) => (asked.push(selector), panel) });
    expect(panel.scrollTop).toBe(0);
    expect(asked).toEqual([".detail-panel"]);
  });

  test.each([
    ["outside the panel", { closest: () => null }],
    ["not mounted", null],
  ] as const)("%s nothing happens", (_name, element) => {
    expect(() => scrollPanelToTop(element)).not.toThrow();
  });
});
