import { useEffect, useRef } from "react";
import type { Sound } from "../../types";
import { eventScale } from "../account/appearance";
import type { SoundActions } from "../actions/soundActions";
import { menuItems, type MenuInput, type MenuItem } from "./menuItems";

export interface OpenMenu {
  sound: Sound;
  // Where the menu opens: the button's box on screen.
  x: number;
  y: number;
}

interface Props extends Omit<MenuInput, "soundId"> {
  menu: OpenMenu;
  actions: SoundActions;
  close(): void;
}

function run(item: MenuItem, sound: Sound, actions: SoundActions) {
  switch (item.action) {
    case "download":
      return actions.download(sound);
    case "reveal":
      return actions.reveal(sound);
    case "like":
      return actions.toggleLike(sound);
    case "collection-add":
      return actions.addToCollection(sound, item.collectionId!);
    case "collection-remove":
      return actions.removeFromCollection(sound, item.collectionId!);
    case "keys":
      return actions.playOnKeys(sound);
    case "kit":
      return actions.addToKit(sound);
    case "edit":
      return actions.edit(sound);
    case "report":
      return actions.report(sound);
  }
}

const MENU_WIDTH = 220;

export default function SoundMenu({ menu, actions, close, ...input }: Props) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const away = (event: Event) => {
      if (box.current && event.target instanceof Node && box.current.contains(event.target)) return;
      // The ⋮ button's own click closes it (or opens another sound's menu).
      if (event.type === "pointerdown" && event.target instanceof Element && event.target.closest('[aria-haspopup="menu"]')) return;
      close();
    };
    const key = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.stopPropagation();
        close();
      }
    };
    document.addEventListener("pointerdown", away, true);
    document.addEventListener("scroll", away, true);
    document.addEventListener("keydown", key, true);
    window.addEventListener("blur", close);
    window.addEventListener("resize", close);
    return () => {
      document.removeEventListener("pointerdown", away, true);
      document.removeEventListener("scroll", away, true);
      document.removeEventListener("keydown", key, true);
      window.removeEventListener("blur", close);
      window.removeEventListener("resize", close);
    };
  }, [close]);
  const items = menuItems({ ...input, soundId: menu.sound.id });
  // In the boxes' pixels, which differ from the window's under an interface size other than 100 %.
  const viewWidth = typeof window === "undefined" ? 1e6 : window.innerWidth / eventScale();
  const viewHeight = typeof window === "undefined" ? 1e6 : window.innerHeight / eventScale();
  const height = items.length * 28 + 8;
  const left = Math.max(4, Math.min(menu.x - MENU_WIDTH, viewWidth - MENU_WIDTH - 4));
  const top = menu.y + height > viewHeight - 4 ? Math.max(4, menu.y - height - 28) : menu.y;
  return (
    <div ref={box} className="sound-menu" data-role="sound-menu" role="menu" style={{ left, top, width: MENU_WIDTH }}>
      {items.map((item) => (
        <button
          key={`${item.action}:${item.collectionId ?? ""}`}
          type="button"
          role="menuitem"
          data-action={item.action}
          data-collection-id={item.collectionId}
          disabled={item.disabled}
          onClick={() => {
            close();
            run(item, menu.sound, actions);
          }}
        >
          {item.label}
        </button>
      ))}
    </div>
  );
}
