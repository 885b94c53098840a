// The frame every dialog shares: a backdrop, a title, a close button and Escape; it fits the
// smallest editor window and scrolls inside when its content is taller.
import { useEffect, useRef, type ReactNode } from "react";
import "./dialogs.css";

interface Props {
  // The dialog's data-dialog name, for the end-to-end road and the styles.
  name: string;
  title: string;
  onClose(): void;
  wide?: boolean;
  children: ReactNode;
}

export default function Dialog({ name, title, onClose, wide, children }: Props) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    // Focus moves into the dialog so that its keys are its own and Escape reaches it.
    if (box.current !== null && !box.current.contains(document.activeElement)) box.current.focus();
  }, []);
  useEffect(() => {
    // Focus drops to the page when the button it was on turns disabled while it works (Redeem,
    // Save edited copy): Escape from there closes the dialog too. Presses inside the box stop there.
    const outside = (e: KeyboardEvent) => {
      if (e.key === "Escape" && !e.defaultPrevented && !(box.current?.contains(e.target as Node) ?? false)) onClose();
    };
    document.addEventListener("keydown", outside);
    return () => document.removeEventListener("keydown", outside);
  }, [onClose]);
  return (
    <div className="dialog-backdrop" onPointerDown={(e) => e.target === e.currentTarget && onClose()}>
      <div
        ref={box}
        className={wide === true ? "dialog wide" : "dialog"}
        data-role="dialog"
        data-dialog={name}
        role="dialog"
        aria-modal="true"
        aria-label={title}
        tabIndex={-1}
        onKeyDown={(e) => {
          if (e.key !== "Escape") return;
          e.stopPropagation();
          onClose();
        }}
      >
        <header className="dialog-head">
          <h2 className="dialog-title">{title}</h2>
          <button type="button" className="icon-button" data-role="dialog-close" aria-label="Close" title="Close" onClick={onClose}>
            ×
          </button>
        </header>
        <div className="dialog-body">{children}</div>
      </div>
    </div>
  );
}
