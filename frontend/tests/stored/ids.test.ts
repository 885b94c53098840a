import { expect, test } from "vitest";
import { makeId } from "../../src/stored/ids";

test.each([
  [0, 0, "0-00000000"],
  [1_700_000_000_000, 0.999999, "loyw3v28-zzzzzzzz"],
  [35, 0.5, "z-iiiiiiii"],
])("makeId(%s) with random %s is %s", (now, random, expected) => {
  expect(makeId(now, () => random)).toBe(expected);
});

test("ids made in one millisecond differ", () => {
  const ids = new Set(Array.from({ length: 1000 }, () => makeId(1_700_000_000_000)));
  expect(ids.size).toBe(1000);
  for (const id of ids) expect(id).toMatch(/^[0-9a-z]+-[0-9a-z]{8}$/);
});
