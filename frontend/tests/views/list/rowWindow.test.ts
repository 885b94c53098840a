// Which rows of a list are in the document, and when the next page is asked for.
import { describe, expect, test } from "vitest";
import { buildSound } from "../../../src/api/records";
import { isReplaced, sameSounds } from "../../../src/views/list/listChange";
import { needsMore, rowWindow } from "../../../src/views/list/rowWindow";

describe("the rows in the document", () => {
  test.each([
    // scrollTop, viewport, rows → first, end, firstInView, endInView
    ["top of 10,000", 0, 560, 10_000, [0, 16, 0, 10]],
    ["half a row down", 28, 560, 10_000, [0, 17, 0, 11]],
    ["row 1000 at the top", 56_000, 560, 10_000, [994, 1016, 1000, 1010]],
    ["the bottom of 10,000", 10_000 * 56 - 560, 560, 10_000, [9984, 10_000, 9990, 10_000]],
    ["elastic scroll past the bottom", 10_000 * 56 + 300, 560, 10_000, [9993, 10_000, 9999, 10_000]],
    ["elastic scroll above the top", -120, 560, 10_000, [0, 16, 0, 10]],
    ["a tiny viewport", 0, 10, 10_000, [0, 7, 0, 1]],
    ["no viewport yet", 5600, 0, 10_000, [94, 107, 100, 101]],
    ["the largest window", 0, 4200, 10_000, [0, 81, 0, 75]],
    ["fewer rows than fit", 0, 560, 4, [0, 4, 0, 4]],
    ["no rows", 0, 560, 0, [0, 0, 0, 0]],
  ])("%s", (_, scrollTop, viewport, rows, expected) => {
    const w = rowWindow(scrollTop, viewport, rows);
    expect([w.first, w.end, w.firstInView, w.endInView]).toEqual(expected);
    expect(w.end - w.first).toBeLessThanOrEqual(w.endInView - w.firstInView + 12);
  });
});

describe("the next page", () => {
  const base = { hasMore: true, loading: false, askedAt: -1 };
  test.each([
    ["21 rows left below", { ...base, rowCount: 100, endInView: 79 }, false],
    ["20 rows left below", { ...base, rowCount: 100, endInView: 80 }, false],
    ["19 rows left below", { ...base, rowCount: 100, endInView: 81 }, true],
    ["a short first page", { ...base, rowCount: 12, endInView: 12 }, true],
    ["asked already at this length", { ...base, rowCount: 100, endInView: 95, askedAt: 100 }, false],
    ["the list grew since", { ...base, rowCount: 200, endInView: 190, askedAt: 100 }, true],
    ["nothing more", { ...base, rowCount: 100, endInView: 100, hasMore: false }, false],
    ["a page on its way", { ...base, rowCount: 100, endInView: 100, loading: true }, false],
  ])("%s", (_, input, expected) => expect(needsMore(input)).toBe(expected));
});

describe("a list given again", () => {
  const a = buildSound({ id: 1, name: "a", packName: "P", labels: [] })!;
  const b = buildSound({ id: 2, name: "b", packName: "P", labels: [] })!;
  test.each([
    ["the same array", [a, b], null, true],
    ["a new array of the same sounds", [a, b], [a, b], true],
    ["another order", [a, b], [b, a], false],
    ["grown by a page", [a], [a, b], false],
  ])("%s: same %s", (_, first, second, same) => expect(sameSounds(first, second ?? first)).toBe(same));

  test.each([
    ["grown by a page", "1", [a, b], false],
    ["another order", "1", [b, a], true],
    ["emptied for a new search, from empty", undefined, [], true],
    ["the first page of a new list", undefined, [a], true],
  ])("%s: replaced %s", (_, previous, sounds, replaced) => expect(isReplaced(previous, sounds)).toBe(replaced));
});
