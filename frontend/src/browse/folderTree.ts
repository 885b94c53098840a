// The folders a pack's sounds sit in, as a tree for the pack page.
import type { FolderNode, Sound } from "../types";
import { naturalCompare } from "./naturalOrder";

// Backslashes read as slashes, and empty parts (doubled or outer slashes) are dropped.
export function folderPath(folder: string): string {
  return folder
    .replace(/\\/g, "/")
    .split("/")
    .filter((part) => part !== "")
    .join("/");
}

export const hasFolders = (sounds: readonly Sound[]) => sounds.some((sound) => folderPath(sound.folder) !== "");

export function folderTree(sounds: readonly Sound[]): FolderNode {
  const root: FolderNode = { name: "", path: "", own: 0, total: 0, children: [] };
  for (const sound of sounds) {
    let node = root;
    node.total++;
    const path = folderPath(sound.folder);
    for (const name of path === "" ? [] : path.split("/")) {
      let child = node.children.find((c) => c.name === name);
      if (child === undefined) {
        child = { name, path: node.path === "" ? name : `${node.path}/${name}`, own: 0, total: 0, children: [] };
        node.children.push(child);
      }
      node = child;
      node.total++;
    }
    node.own++;
  }
  const order = (node: FolderNode) => {
    node.children.sort((a, b) => naturalCompare(a.name, b.name));
    node.children.forEach(order);
  };
  order(root);
  return root;
}

// The page opens where there is something to choose: down through folders that only hold one.
export function openingFolder(tree: FolderNode): string {
  let node = tree;
  while (node.own === 0 && node.children.length === 1) node = node.children[0]!;
  return node.path;
}

export function findFolder(tree: FolderNode, path: string): FolderNode | null {
  if (path === "") return tree;
  let node: FolderNode | undefined = tree;
  for (const name of path.split("/")) {
    node = node.children.find((c) => c.name === name);
    if (node === undefined) return null;
  }
  return node;
}

// A folder without sounds of its own, and any folder while a query is typed, lists everything below it.
export function folderSounds(sounds: readonly Sound[], path: string, options: { includeSubfolders: boolean; query: string }): Sound[] {
  const own = (sound: Sound) => folderPath(sound.folder) === path;
  const below = (sound: Sound) => path === "" || folderPath(sound.folder) === path || folderPath(sound.folder).startsWith(`${path}/`);
  const wide = options.includeSubfolders || options.query.trim() !== "" || !sounds.some(own);
  return sounds.filter(wide ? below : own);
}
