import { expect, test } from "vitest";
import { queryString } from "../../src/api/query";

test.each([
  [{}, ""],
  [{ q: "" }, ""],
  [{ q: undefined, section: null }, ""],
  [{ q: "kick", section: "" }, "?q=kick"],
  [{ offset: 0, limit: 60 }, "?offset=0&limit=60"],
  [{ q: "808 & hats", category: "Drums / Kicks" }, "?q=808%20%26%20hats&category=Drums%20%2F%20Kicks"],
  [{ keys: "C#m,E,G#m", key: "" }, "?keys=C%23m%2CE%2CG%23m"],
  [{ q: "a=b?c", tag: "ü" }, "?q=a%3Db%3Fc&tag=%C3%BC"],
  [{ after: 0 }, "?after=0"],
  [{ q: " " }, "?q=%20"],
])("%j -> %j", (params, expected) => {
  expect(queryString(params)).toBe(expected);
});
