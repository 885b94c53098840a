// The row handlers of one list: clicks play and choose, a press that moves becomes a drag, and the
// row's buttons reach the sound actions.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { Sound } from "../../types";
import type { ViewServices } from "../ViewContext";
import { chosenAfter, clickKind } from "./chooseRows";
import { PressDrag } from "./pressDrag";
import type { RowHandlers } from "./rowHandlers";
import type { OpenMenu } from "./SoundMenu";

export function useRowHandlers(services: ViewServices, sounds: readonly Sound[]) {
  const latest = useRef({ services, sounds });
  latest.current = { services, sounds };
  const [menu, setMenu] = useState<OpenMenu | null>(null);
  const closeMenu = useCallback(() => setMenu(null), []);
  const press = useRef(new PressDrag());
  const anchor = useRef<string | null>(null);
  const release = useRef<(() => void) | null>(null);
  useEffect(() => () => release.current?.(), []);

  const handlers = useMemo<RowHandlers>(
    () => ({
      click(sound, event) {
        if (press.current.takeClickAfterDrag()) return;
        const { services: s, sounds: list } = latest.current;
        const kind = clickKind(event);
        const next = chosenAfter(s.store.snapshot().chosen, list.map((x) => x.id), sound.id, anchor.current, kind);
        anchor.current = next.anchor;
        if (kind === "plain") {
          s.store.dispatch({ type: "select", sound });
          s.actions.togglePlay(sound, list);
        } else {
          event.preventDefault();
          s.store.dispatch({ type: "choose", ids: next.chosen });
        }
      },
      pointerDown(sound, event) {
        if (event.button !== 0) return;
        // Shift clicks would otherwise select the text between two rows.
        if (event.shiftKey) event.preventDefault();
        release.current?.();
        press.current.down(event.clientX, event.clientY, event.button);
        const move = (e: PointerEvent) => {
          if (press.current.move(e.clientX, e.clientY, e.buttons)) {
            const { services: s, sounds: list } = latest.current;
            window.getSelection()?.removeAllRanges();
            s.actions.drag(sound, list);
          }
        };
        const up = () => {
          press.current.up();
          release.current?.();
        };
        // A press carried over the page would select the texts it passes (the rows themselves are
        // unselectable, the panels beside them are not). The program's drag can swallow the
        // release, so the next press anywhere ends this one too.
        const noSelection = (e: Event) => e.preventDefault();
        window.addEventListener("pointermove", move);
        window.addEventListener("pointerup", up, true);
        window.addEventListener("pointercancel", up, true);
        window.addEventListener("pointerdown", up, true);
        document.addEventListener("selectstart", noSelection, true);
        release.current = () => {
          window.removeEventListener("pointermove", move);
          window.removeEventListener("pointerup", up, true);
          window.removeEventListener("pointercancel", up, true);
          window.removeEventListener("pointerdown", up, true);
          document.removeEventListener("selectstart", noSelection, true);
          release.current = null;
        };
      },
      download: (sound) => latest.current.services.actions.download(sound),
      reveal: (sound) => latest.current.services.actions.reveal(sound),
      like: (sound) => latest.current.services.actions.toggleLike(sound),
      menu(sound, element) {
        const box = element.getBoundingClientRect();
        setMenu((open) => (open?.sound.id === sound.id ? null : { sound, x: box.right, y: box.bottom + 2 }));
      },
      seek(sound, fraction) {
        if (press.current.takeClickAfterDrag()) return;
        const { services: s, sounds: list } = latest.current;
        s.actions.seek(sound, fraction, list);
      },
    }),
    []
  );
  return { handlers, menu, closeMenu };
}
