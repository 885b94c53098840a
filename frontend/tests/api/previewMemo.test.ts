import { describe, expect, test } from "vitest";
import { PreviewMemo } from "../../src/api/previewMemo";

describe("preview-link memo", () => {
  const minute = 60_000;
  test.each([
    [0, "https://o.invalid/1"],
    [45 * minute - 1, "https://o.invalid/1"],
    [45 * minute, null],
    [46 * minute, null],
  ])("a link asked for %i ms after it was stored reads %j", (age, expected) => {
    let now = 1_000_000;
    const memo = new PreviewMemo(() => now);
    memo.set("1", "https://o.invalid/1");
    now += age;
    expect(memo.get("1")).toBe(expected);
  });

  test("a stored link again lives its whole lifetime", () => {
    let now = 0;
    const memo = new PreviewMemo(() => now);
    memo.set("1", "https://o.invalid/old");
    now = 44 * minute;
    memo.set("1", "https://o.invalid/new");
    now = 88 * minute;
    expect(memo.get("1")).toBe("https://o.invalid/new");
  });

  test("the 2001st link empties the memo before it is stored", () => {
    const memo = new PreviewMemo(() => 0);
    for (let i = 1; i <= 2000; i++) memo.set(String(i), `https://o.invalid/${i}`);
    expect(memo.size).toBe(2000);
    expect(memo.get("1")).toBe("https://o.invalid/1");
    expect(memo.get("2000")).toBe("https://o.invalid/2000");
    memo.set("2001", "https://o.invalid/2001");
    expect(memo.size).toBe(1);
    expect(memo.get("1")).toBeNull();
    expect(memo.get("2000")).toBeNull();
    expect(memo.get("2001")).toBe("https://o.invalid/2001");
  });

  test("the 2000th link is stored beside the 1999 before it", () => {
    const memo = new PreviewMemo(() => 0);
    for (let i = 1; i <= 2000; i++) memo.set(String(i), `https://o.invalid/${i}`);
    expect(memo.get("1")).toBe("https://o.invalid/1");
    expect(memo.size).toBe(2000);
  });
});
