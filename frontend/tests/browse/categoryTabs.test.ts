import { expect, test } from "vitest";
import { categoryLevels } from "../../src/browse/categoryTabs";
import { storedSound } from "../stored/fixtures";

const sounds = ["Drums / Kicks", "Drums / Kicks / Sub", "Drums / Snares", "Drums", "Bass / 808", "Keys 10", "Keys 2", ""].map((category, i) =>
  storedSound(String(i + 1), { category }));
const rows = (chosen: string) => categoryLevels(sounds, chosen).map((level) => level.map((tab) => `${tab.path}:${tab.count}`));

test.each<[string, string[][]]>([
  ["", [["Bass:1", "Drums:4", "Keys 2:1", "Keys 10:1"]]],
  ["Drums", [["Bass:1", "Drums:4", "Keys 2:1", "Keys 10:1"], ["Drums / Kicks:2", "Drums / Snares:1"]]],
  ["Drums / Kicks", [["Bass:1", "Drums:4", "Keys 2:1", "Keys 10:1"], ["Drums / Kicks:2", "Drums / Snares:1"], ["Drums / Kicks / Sub:1"]]],
  ["Drums / Snares", [["Bass:1", "Drums:4", "Keys 2:1", "Keys 10:1"], ["Drums / Kicks:2", "Drums / Snares:1"]]],
  ["Keys 2", [["Bass:1", "Drums:4", "Keys 2:1", "Keys 10:1"]]],
])("chosen %j", (chosen, expected) => {
  expect(rows(chosen)).toEqual(expected);
});
