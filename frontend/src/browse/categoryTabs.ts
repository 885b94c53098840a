// The pack page's category tabs: one row per level of the category paths, down the chosen path.
import type { CategoryTab, Sound } from "../types";
import { inCategory } from "./localList";
import { naturalCompare } from "./naturalOrder";

const SEPARATOR = " / ";

function tabsBelow(sounds: readonly Sound[], parent: string[]): CategoryTab[] {
  const counts = new Map<string, number>();
  const prefix = parent.join(SEPARATOR);
  for (const sound of sounds) {
    if (sound.category === "" || (prefix !== "" && !inCategory(sound.category, prefix))) continue;
    const name = sound.category.split(SEPARATOR)[parent.length];
    if (name !== undefined && name !== "") counts.set(name, (counts.get(name) ?? 0) + 1);
  }
  return [...counts]
    .map(([name, count]) => ({ name, path: [...parent, name].join(SEPARATOR), count }))
    .sort((a, b) => naturalCompare(a.name, b.name));
}

// The first row always; a further row under each chosen level that has parts below it.
export function categoryLevels(sounds: readonly Sound[], chosen: string): CategoryTab[][] {
  const parts = chosen === "" ? [] : chosen.split(SEPARATOR);
  const levels: CategoryTab[][] = [];
  for (let depth = 0; depth <= parts.length; depth++) {
    const tabs = tabsBelow(sounds, parts.slice(0, depth));
    if (tabs.length === 0) break;
    levels.push(tabs);
  }
  return levels;
}
