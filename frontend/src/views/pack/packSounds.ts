// Which of a pack's sounds the page lists: the open folder or the chosen category, then the query,
// the entry's filters and the sort, as every list filtered in the page.
import { categoryLevels } from "../../browse/categoryTabs";
import { findFolder, folderSounds, folderTree, hasFolders, openingFolder } from "../../browse/folderTree";
import { inCategory, localList } from "../../browse/localList";
import type { CategoryTab, Filters, FolderNode, Prefs, Sort, Sound } from "../../types";
import { noMatchText } from "../sounds/listTexts";

export const packEmptyText = "No sounds here yet.";

// An empty list says why: a pack without sounds, or sounds that the query and filters hide.
export function packListEmptyText(packSounds: readonly Sound[]): string {
  return packSounds.length === 0 ? packEmptyText : noMatchText;
}

export type PackArrangement = "folders" | "categories";

// Without folders there is nothing to switch: the categories show.
export function packArrangement(sounds: readonly Sound[], packView: Prefs["packView"]): { arrangement: PackArrangement; switchable: boolean } {
  const switchable = hasFolders(sounds);
  return { arrangement: switchable ? packView : "categories", switchable };
}

export interface FolderChoice {
  tree: FolderNode;
  // The folder shown: the entry's when it still exists, else where the page opens.
  path: string;
  // Whether "Include sub-folders" changes anything here.
  offersSubfolders: boolean;
}

export function folderChoice(sounds: readonly Sound[], entryFolder: string | undefined, query: string): FolderChoice {
  const tree = folderTree(sounds);
  const kept = entryFolder === undefined ? null : findFolder(tree, entryFolder);
  const node = kept ?? findFolder(tree, openingFolder(tree)) ?? tree;
  return { tree, path: node.path, offersSubfolders: node.own > 0 && node.children.length > 0 && query.trim() === "" };
}

export interface PackListChoice {
  arrangement: PackArrangement;
  folder: string;
  includeSubfolders: boolean;
  category: string;
}

export function packList(sounds: readonly Sound[], choice: PackListChoice, query: string, filters: Filters, sort: Sort): Sound[] {
  const base =
    choice.arrangement === "folders"
      ? folderSounds(sounds, choice.folder, { includeSubfolders: choice.includeSubfolders, query })
      : sounds.filter((sound) => inCategory(sound.category, choice.category));
  return localList(base, query, filters, sort, "pack");
}

export function categoryRows(sounds: readonly Sound[], chosen: string): CategoryTab[][] {
  return categoryLevels(sounds, chosen);
}
