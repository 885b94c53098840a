import { describe, expect, test } from "vitest";
import { findFolder, folderPath, folderSounds, folderTree, hasFolders, openingFolder } from "../../src/browse/folderTree";
import type { FolderNode } from "../../src/types";
import { soundIds, storedSound } from "../stored/fixtures";

const pack = (folders: string[]) => folders.map((folder, i) => storedSound(String(i + 1), { folder }));
// The tree as "name(own/total)[children]" for short expectations.
const shape = (node: FolderNode): string =>
  `${node.name}(${node.own}/${node.total})${node.children.length ? `[${node.children.map(shape).join(" ")}]` : ""}`;

describe("folder paths", () => {
  test.each([
    ["Loops/Drums", "Loops/Drums"],
    ["Loops\\Drums", "Loops/Drums"],
    ["/Loops//Drums/", "Loops/Drums"],
    ["\\\\Loops\\\\Drums\\", "Loops/Drums"],
    ["Loops/ Drums", "Loops/ Drums"],
    ["", ""],
    ["/", ""],
  ])("%j -> %j", (folder, expected) => {
    expect(folderPath(folder)).toBe(expected);
  });
});

describe("the tree and where the page opens", () => {
  test.each<[string, string[], string, string]>([
    ["one folder down to the first choice", ["Pack/Loops/Drums", "Pack/Loops/Keys", "Pack\\Loops\\Keys"],
      "(0/3)[Pack(0/3)[Loops(0/3)[Drums(1/1) Keys(2/2)]]]", "Pack/Loops"],
    ["a folder with sounds of its own", ["Pack", "Pack/Loops/Drums"], "(0/2)[Pack(1/2)[Loops(0/1)[Drums(1/1)]]]", "Pack"],
    ["sounds at the top", ["", "Loops"], "(1/2)[Loops(1/1)]", ""],
    ["two top folders", ["One-shots", "Loops"], "(0/2)[Loops(1/1) One-shots(1/1)]", ""],
    ["a single chain to the end", ["A/B/C"], "(0/1)[A(0/1)[B(0/1)[C(1/1)]]]", "A/B/C"],
    ["natural order, capitals ignored", ["Kit 10", "kit 2", "Kit 1", "808s"], "(0/4)[808s(1/1) Kit 1(1/1) kit 2(1/1) Kit 10(1/1)]", ""],
    ["no folders", ["", ""], "(2/2)", ""],
  ])("%s", (_, folders, expected, opening) => {
    const tree = folderTree(pack(folders));
    expect(shape(tree)).toBe(expected);
    expect(openingFolder(tree)).toBe(opening);
    expect(findFolder(tree, opening)?.path).toBe(opening);
  });

  test.each([
    [["", ""], false],
    [["", "/"], false],
    [["", "Loops"], true],
  ])("%j has folders: %j", (folders, expected) => {
    expect(hasFolders(pack(folders))).toBe(expected);
  });

  test("a folder that is not there", () => {
    expect(findFolder(folderTree(pack(["A/B"])), "A/C")).toBeNull();
  });
});

describe("the sounds a folder lists", () => {
  const sounds = pack(["Loops", "Loops/Drums", "Loops/Drums/Fills", "Loops Extra", "Keys/Rhodes", "Keys/Piano", ""]);
  test.each<[string, string, boolean, string, string[]]>([
    ["its own sounds", "Loops", false, "", ["1"]],
    ["with sub-folders", "Loops", true, "", ["1", "2", "3"]],
    ["while a query is typed", "Loops", false, "kick", ["1", "2", "3"]],
    ["a folder without sounds of its own lists everything below", "Keys", false, "", ["5", "6"]],
    ["a name that begins like another folder's is not below it", "Loops/Drums", true, "", ["2", "3"]],
    ["the pack itself", "", false, "", ["7"]],
    ["the pack itself with sub-folders", "", true, "", ["1", "2", "3", "4", "5", "6", "7"]],
  ])("%s", (_, path, includeSubfolders, query, expected) => {
    expect(soundIds(folderSounds(sounds, path, { includeSubfolders, query }))).toEqual(expected);
  });
});
