// The pack's sounds by folder or by category, and the list of the ones chosen.
import type { CategoryTab, FolderNode } from "../../types";
import type { PackArrangement } from "./packSounds";

export function ArrangementSwitch({ arrangement, choose }: { arrangement: PackArrangement; choose(next: PackArrangement): void }) {
  return (
    <div className="pack-switch" data-role="pack-view-switch" role="group" aria-label="Arrange by">
      {(["folders", "categories"] as const).map((value) => (
        <button key={value} type="button" data-value={value} aria-pressed={arrangement === value} onClick={() => choose(value)}>
          {value === "folders" ? "Folders" : "Categories"}
        </button>
      ))}
    </div>
  );
}

function FolderItem({ node, open, choose }: { node: FolderNode; open: string; choose(path: string): void }) {
  const inside = open === node.path || open.startsWith(`${node.path}/`);
  return (
    <li>
      <button type="button" data-role="folder" data-path={node.path} aria-current={open === node.path ? "true" : undefined} onClick={() => choose(node.path)}>
        <span className="folder-name">{node.name}</span>
        <span className="count">{node.total}</span>
      </button>
      {node.children.length > 0 && inside && (
        <ul>
          {node.children.map((child) => (
            <FolderItem key={child.path} node={child} open={open} choose={choose} />
          ))}
        </ul>
      )}
    </li>
  );
}

export function FolderTree({ tree, open, choose }: { tree: FolderNode; open: string; choose(path: string): void }) {
  return (
    <nav className="folder-tree" data-role="folder-tree" aria-label="Folders">
      <ul>
        <li>
          <button type="button" data-role="folder" data-path="" aria-current={open === "" ? "true" : undefined} onClick={() => choose("")}>
            <span className="folder-name">All sounds</span>
            <span className="count">{tree.total}</span>
          </button>
          <ul>
            {tree.children.map((child) => (
              <FolderItem key={child.path} node={child} open={open} choose={choose} />
            ))}
          </ul>
        </li>
      </ul>
    </nav>
  );
}

export function CategoryTabs({ levels, chosen, total, choose }: { levels: CategoryTab[][]; chosen: string; total: number; choose(path: string): void }) {
  return (
    <div className="category-tabs">
      {levels.map((tabs, depth) => {
        const parent = depth === 0 ? "" : chosen.split(" / ").slice(0, depth).join(" / ");
        const all = depth === 0 ? total : (levels[depth - 1]!.find((tab) => tab.path === parent)?.count ?? 0);
        return (
          <div className="tab-row" key={depth} role="tablist">
            <button type="button" role="tab" data-role="category-tab" data-path={parent} aria-selected={chosen === parent} onClick={() => choose(parent)}>
              All <span className="count">{all}</span>
            </button>
            {tabs.map((tab) => {
              const selected = chosen === tab.path || chosen.startsWith(`${tab.path} / `);
              return (
                <button key={tab.path} type="button" role="tab" data-role="category-tab" data-path={tab.path} aria-selected={selected} onClick={() => choose(tab.path)}>
                  {tab.name} <span className="count">{tab.count}</span>
                </button>
              );
            })}
          </div>
        );
      })}
    </div>
  );
}
